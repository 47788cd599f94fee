// Node interface of the time library (node type 5): the server clock.
// All arithmetic is unsigned 32-bit seconds since 1970-01-01 00:00:00 UTC.
#pragma once

#include "qvEngine/qvNode.h"

class qvTime : public qvNode {
public:
    ~qvTime() override;

    // Sets the base time; the clock runs on from it with the machine's millisecond tick.
    virtual void SetServerTime(unsigned seconds) = 0;
    // The base time as last set.
    virtual unsigned GetBaseTime() = 0;
    // Base time plus the whole seconds elapsed since it was set; remembers the tick it read.
    virtual unsigned GetServerTime() = 0;
    // The milliseconds part of the time the last GetServerTime returned.
    virtual int GetMilliseconds() = 0;
    // Start of the UTC+8 day holding the base time.
    virtual unsigned GetDayStart() = 0;
    // GetDayStart() + 86400.
    virtual unsigned GetNextDayStart() = 0;
    // Start of the UTC+8 day holding t.
    virtual unsigned GetDayStartOf(unsigned t) = 0;
    // Last second of the UTC+8 day holding t.
    virtual unsigned GetDayEndOf(unsigned t) = 0;
};
