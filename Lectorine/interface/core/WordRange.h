#pragma once
// One word of a text: its location and length in UTF-16 units of that text.

struct WordRange {
    int location = 0;
    int length = 0;

    int end() const { return location + length; }
    bool operator==(const WordRange &) const = default;
};
