// A server speed test, implemented by the network module; its operations are added with it.
#pragma once

class CNetSpeedTest {
public:
    class IResult;

protected:
    // Not a node: owners delete the implementing class, never through this interface.
    ~CNetSpeedTest() = default;
};
