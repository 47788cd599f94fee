#include <gtest/gtest.h>

#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

namespace {

using qvEngine::RefBridge;
using qvEngine::RefObj;
using qvEngine::RefPtr;
using qvEngine::SafObj;

// Counts live instances, so a test can see exactly when one is deleted.
struct Counted : RefObj {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int* alive_;
};

TEST(RefObjTest, CountsDeleteAtZeroAndBelow) {
    int alive = 0;
    auto* a = new Counted(&alive);
    EXPECT_EQ(a->referenceCount(), 0);
    a->ref();
    a->unref();  // 1 -> 0: deleted
    EXPECT_EQ(alive, 0);

    auto* b = new Counted(&alive);
    b->unref();  // 0 -> -1: deleted as well
    EXPECT_EQ(alive, 0);

    auto* c = new Counted(&alive);
    c->ref();
    c->unref_nodelete();  // handed over: alive at 0
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(c->referenceCount(), 0);
    RefPtr<Counted> taker(c);
    EXPECT_EQ(c->referenceCount(), 1);
    taker.reset();
    EXPECT_EQ(alive, 0);
}

TEST(RefObjTest, CopiesStartAtZeroAndAssignmentKeepsCounts) {
    int alive = 0;
    RefPtr<Counted> a(new Counted(&alive));
    RefPtr<Counted> b(new Counted(&alive));
    a->ref();
    EXPECT_EQ(a->referenceCount(), 2);
    Counted copy(*a);
    EXPECT_EQ(copy.referenceCount(), 0);
    *b = *a;
    EXPECT_EQ(b->referenceCount(), 1);
    EXPECT_EQ(a->referenceCount(), 2);
    a->unref();
}

TEST(RefPtrTest, AssignmentReferencesNewBeforeReleasingOld) {
    int alive = 0;
    RefPtr<Counted> p(new Counted(&alive));
    Counted* raw = p.get();
    p = raw;  // its own pointer: unchanged
    EXPECT_EQ(raw->referenceCount(), 1);
    const RefPtr<Counted>& same = p;
    p = same;
    EXPECT_EQ(raw->referenceCount(), 1);

    RefPtr<Counted> q(p);
    EXPECT_EQ(raw->referenceCount(), 2);
    q = new Counted(&alive);
    EXPECT_EQ(raw->referenceCount(), 1);
    EXPECT_EQ(alive, 2);
    p = q;
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(q->referenceCount(), 2);
    RefPtr<RefObj> base(q);  // conversion to a base takes a count of its own
    EXPECT_EQ(q->referenceCount(), 3);
    RefPtr<Counted> moved(std::move(q));  // a move takes none
    EXPECT_FALSE(q);
    EXPECT_EQ(moved->referenceCount(), 3);
    p.reset();
    moved.reset();
    base.reset();
    EXPECT_EQ(alive, 0);
}

TEST(SafObjTest, BridgeOutlivesItsObjectAndSeesItEmpty) {
    RefPtr<RefBridge> held;
    {
        SafObj object;
        held = object.bridge();
        EXPECT_EQ(held->target(), &object);
        EXPECT_EQ(held->referenceCount(), 2);  // the object itself and this holder

        SafObj copy(object);
        EXPECT_NE(copy.bridge(), object.bridge());
        EXPECT_EQ(copy.bridge()->target(), &copy);
        copy = object;  // assignment keeps each bridge
        EXPECT_EQ(copy.bridge()->target(), &copy);
    }
    EXPECT_EQ(held->target(), nullptr);
    EXPECT_EQ(held->referenceCount(), 1);
}

}  // namespace
