#pragma once
// Addresses derived from the local-server switch: the transcription socket on
// the local node server, the web dashboard base, and the web sign-in page.
// Each reads the given settings suite at every call.

#include <QString>
#include <QUrl>

class UserDefaults;

// The socket address on the local node server for a path such as "/vantorix".
QString localSocketURL(const UserDefaults &settings, const QString &path);
// The dashboard base without a trailing "/".
QString backendBaseURL(const UserDefaults &settings);
QUrl webLoginURL(const UserDefaults &settings);

// The socket address on the hosted API origin (the one the settings name, else
// this build's) for a path such as "/vantorix".
QString hostedSocketURL(const UserDefaults &settings, const QString &path);
// Build configuration: the hosted web site origin.
QString hostedWebOrigin();

// True when a URL may carry a bearer token: https/wss anywhere, http/ws only to
// the local machine.
bool isSecureOrLoopback(const QUrl &url);
