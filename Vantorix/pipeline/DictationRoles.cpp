#include "pipeline/DictationRoles.h"
#include "pipeline/UnavailableRoles.h"

#include "foundation/FileLog.h"

QStringList DictationRoles::unwiredNames() const
{
    QStringList unwired;
    auto check = [&unwired](const void *role, const char *name) {
        if (!role)
            unwired << QString::fromLatin1(name);
    };
    check(permissions, "permissions");
    check(microphoneSetup, "microphone setup");
    check(focusedField, "focused field");
    check(startCue, "start cue");
    check(dictionary, "dictionary");
    check(intentRouting, "intent routing");
    check(onDeviceRecognition, "on-device recognition");
    check(webPages, "web pages");
    check(recordingModes, "recording modes");
    check(contactsSync, "contacts sync");
    check(storedSession, "stored session");
    return unwired;
}

void NotAvailableNote::note()
{
    if (m_noted)
        return;
    m_noted = true;
    verboseLog(QStringLiteral("[ContentViewModel] %1: not available").arg(QString::fromLatin1(m_what)));
}

DictationRoles UnavailableRoles::fill(DictationRoles r)
{
    auto orOwn = [](auto *&role, auto &own) {
        if (!role)
            role = &own;
    };
    orOwn(r.permissions, permissions);
    orOwn(r.microphoneSetup, microphoneSetup);
    orOwn(r.focusedField, focusedField);
    orOwn(r.startCue, startCue);
    orOwn(r.dictionary, dictionary);
    orOwn(r.intentRouting, intentRouting);
    orOwn(r.onDeviceRecognition, onDeviceRecognition);
    orOwn(r.webPages, webPages);
    orOwn(r.recordingModes, recordingModes);
    orOwn(r.contactsSync, contactsSync);
    orOwn(r.storedSession, storedSession);
    return r;
}
