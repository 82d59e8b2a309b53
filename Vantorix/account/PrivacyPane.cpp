#include "account/PrivacyPane.h"

#include "platform/Permissions.h"

namespace privacypane {

QList<PrivacyPane> all()
{
    return {PrivacyPane::Accessibility, PrivacyPane::Microphone, PrivacyPane::Contacts, PrivacyPane::Automation,
            PrivacyPane::ScreenRecording};
}

QString rawValue(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::Accessibility:
        return QStringLiteral("accessibility");
    case PrivacyPane::Microphone:
        return QStringLiteral("microphone");
    case PrivacyPane::Contacts:
        return QStringLiteral("contacts");
    case PrivacyPane::Automation:
        return QStringLiteral("automation");
    case PrivacyPane::ScreenRecording:
        return QStringLiteral("screenRecording");
    }
    return {};
}

QString settingsAnchor(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::Accessibility:
        return QStringLiteral("Privacy_Accessibility");
    case PrivacyPane::Microphone:
        return QStringLiteral("Privacy_Microphone");
    case PrivacyPane::Contacts:
        return QStringLiteral("Privacy_Contacts");
    case PrivacyPane::Automation:
        return QStringLiteral("Privacy_Automation");
    case PrivacyPane::ScreenRecording:
        return QStringLiteral("Privacy_ScreenCapture");
    }
    return {};
}

QString firstLine(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::Accessibility:
        return QStringLiteral("Drag this app up to");
    case PrivacyPane::Microphone:
        // The desktop asks no consent for the microphone: what can be off is
        // the input the sound server records from.
        return QStringLiteral("Choose the microphone in");
    default:
        return QStringLiteral("Turn on Vantorix in");
    }
}

QString secondLine(PrivacyPane pane)
{
    switch (pane) {
    case PrivacyPane::Accessibility:
        return QStringLiteral("Accessibility");
    case PrivacyPane::Microphone:
        return QStringLiteral("Sound settings");
    case PrivacyPane::Contacts:
        return QStringLiteral("Contacts");
    case PrivacyPane::Automation:
        return QStringLiteral("Automation");
    case PrivacyPane::ScreenRecording:
        return QStringLiteral("Screen Recording");
    }
    return {};
}

bool isGranted(PrivacyPane pane, const Permissions &permissions)
{
    switch (pane) {
    case PrivacyPane::Accessibility:
        return permissions.accessibilityTrusted();
    case PrivacyPane::Microphone:
        return permissions.microphoneStatus() == Permissions::Status::Authorized;
    case PrivacyPane::Contacts:
        return permissions.contactsStatus() == Permissions::Status::Authorized;
    case PrivacyPane::Automation:
        return false;
    case PrivacyPane::ScreenRecording:
        return permissions.screenCaptureGranted();
    }
    return false;
}

} // namespace privacypane
