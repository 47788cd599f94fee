// Abstract base of every node interface. A module's node is reached only through the virtual
// operations of its interface; the registry (qvCore) hands nodes out by type.
#pragma once

class qvNode {
public:
    qvNode() = default;
    qvNode(const qvNode&) = default;
    qvNode& operator=(const qvNode&) = default;
    virtual ~qvNode();

    // Start work (sockets, command manager, push handlers ...); called once by qvCore::InitNodes.
    virtual void Init() = 0;
    // Stop work; called once by qvCore::ReleaseNodes.
    virtual void Release() = 0;
};
