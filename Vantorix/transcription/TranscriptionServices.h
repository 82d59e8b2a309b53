#pragma once
// What the model choice and the user's own OpenRouter connection read and
// write: the settings suite, the secret store (the OpenRouter key), the
// notification centre (the custom models' list changed), the timers of request
// deadlines and retry waits, and the application settings (the agent's engine).
// The program's wiring (Vantorix/app/AppServices) passes the application's;
// tests pass memory ones.

class AppSettings;
class Clock;
class NotificationCenter;
class Scheduler;
class SecretStore;
class UserDefaults;

struct TranscriptionServices {
    UserDefaults &settings;
    SecretStore &secrets;
    NotificationCenter &notifications;
    Clock &clock;
    Scheduler &scheduler;
    AppSettings &appSettings;
};
