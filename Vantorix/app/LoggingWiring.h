#pragma once
// The program's logging: the verbose switch kept equal to its setting, and one
// Qt message handler that feeds the file log.
//
// Every subsystem that logs through Qt's logging has its own category named
// "vantorix.<subsystem>" (lcAudio, lcPipeline, lcPlatform …). A message of such
// a category goes to the file log: warnings and worse always, debug and info
// lines only while verbose logging is on; those are disabled in their
// categories otherwise, so they are not even formatted. Every message is then
// handed on to the handler installed before (Qt's console output).

#include <memory>

class UserDefaults;

namespace wiring {

// Installs the message handler and the categories' filter. Call at program
// start, before anything logs; a second call keeps the one installed (and
// takes a handler installed since as the one to hand messages on to).
void installLogging();

// Sets the verbose switch and enables or disables the categories' debug and
// info lines to match.
void setVerboseLogging(bool on);

// Keeps the verbose switch equal to the settings' "vantorix_verbose_logging"
// while it lives: set at once, then after every change of that key, from
// whichever thread changes it. Puts back the switch it found when it goes.
class VerboseLoggingFollower {
public:
    explicit VerboseLoggingFollower(UserDefaults &settings);
    ~VerboseLoggingFollower();
    VerboseLoggingFollower(const VerboseLoggingFollower &) = delete;
    VerboseLoggingFollower &operator=(const VerboseLoggingFollower &) = delete;

private:
    UserDefaults &m_settings;
    int m_observer = 0;
    bool m_previous = false;
};

// The program's follower, on the run's standard settings suite (kept for the
// rest of the run); a later call replaces it.
void followVerboseLoggingSetting(std::shared_ptr<UserDefaults> defaults);

} // namespace wiring
