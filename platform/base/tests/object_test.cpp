#include "platform/base/object.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class IShape {
public:
    virtual ~IShape() = default;
    virtual int Corners() const = 0;
};

class IColoured {
public:
    virtual ~IColoured() = default;
    virtual int Colour() const = 0;
};

// Asks what it is while it is still being made, when the interfaces of what derives from it are not there yet.
class Base : public TObject {
public:
    Base() { shapeWhileMade = FastCast<IShape>(this) != nullptr; }
    bool shapeWhileMade = true;
    int padding[3] = {};
};

class Square : public Base, public IColoured, public IShape {
public:
    int Corners() const override { return 4; }
    int Colour() const override { return colour; }
    int colour = 0;
};

class Plain : public Base {};

TEST(FastCast, AnswersAsDynamicCastForEveryTypeAndEveryPlaceInIt) {
    Square first;
    Square second;
    second.colour = 7;
    Plain plain;
    for (int round = 0; round < 2; ++round) {
        for (Square* const square : {&first, &second}) {
            TObject* const object = square;
            EXPECT_EQ(FastCast<IShape>(object), dynamic_cast<IShape*>(object));
            EXPECT_EQ(FastCast<IShape>(object)->Corners(), 4);
            EXPECT_EQ(FastCast<IColoured>(object)->Colour(), square->colour);
            // From a base that lies away from the object's start, to another one and back to the whole.
            IColoured* const coloured = square;
            EXPECT_EQ(FastCast<IShape>(coloured), static_cast<IShape*>(square));
            EXPECT_EQ(FastCast<Square>(coloured), square);
            const TObject* const constant = square;
            EXPECT_EQ(FastCast<const IShape>(constant), static_cast<const IShape*>(square));
        }
        EXPECT_EQ(FastCast<IShape>(static_cast<TObject*>(&plain)), nullptr);
        EXPECT_EQ(FastCast<Square>(static_cast<TObject*>(&plain)), nullptr);
        EXPECT_EQ(FastCast<IShape>(static_cast<TObject*>(nullptr)), nullptr);
    }
    EXPECT_FALSE(first.shapeWhileMade);
    EXPECT_FALSE(Square{}.shapeWhileMade);
}

}  // namespace
}  // namespace velmora
