#pragma once
// The counters of the held-key watchdog: how many readings in a row must show
// the shortcut released before a take ends, and the current run.

struct HeldKeyWatchdog {
    int releasedReadingsRequired = 2;
    int consecutiveReleasedReadings = 0;
};
