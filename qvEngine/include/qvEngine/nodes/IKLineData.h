// A K-line (bar) series, implemented by the market data module's K-line store; its operations are
// added with it.
#pragma once

class IKLineData {
protected:
    // Not a node: owners delete the implementing class, never through this interface.
    ~IKLineData() = default;
};
