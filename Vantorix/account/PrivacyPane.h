#pragma once
// The privacy panes the permission help can point at, with the lines the help
// panel shows and the test that counts each as granted.

#include <QList>
#include <QString>

class Permissions;

enum class PrivacyPane { Accessibility, Microphone, Contacts, Automation, ScreenRecording };

namespace privacypane {

QList<PrivacyPane> all();
QString rawValue(PrivacyPane pane);
QString settingsAnchor(PrivacyPane pane);
QString firstLine(PrivacyPane pane);
QString secondLine(PrivacyPane pane);
// Granted as the help panel's poll tests it (automation never counts).
bool isGranted(PrivacyPane pane, const Permissions &permissions);

} // namespace privacypane
