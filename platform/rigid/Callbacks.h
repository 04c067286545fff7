#pragma once
// The interfaces through which the rigid-body layer calls the program: the
// reports made inside a step, its error sink, and the byte streams that carry
// cooked meshes.

#include "platform/rigid/Types.h"

#include <cstddef>
#include <cstdint>

namespace rigid {

class Actor;
class Shape;
class Joint;

// One contact point of a pair, in world space.
struct ContactPoint {
    Vec3 position;
    Vec3 normal;       // on the second actor, towards the first
    float separation;  // negative when penetrating
    float impulse;     // normal impulse of the last step
    const Shape* shapes[2];
};

// A pair of actors in contact. Sums are forces (impulses divided by the step)
// acting on the first actor.
struct ContactPair {
    Actor* actors[2] = {nullptr, nullptr};
    bool isDeleted[2] = {false, false};
    Vec3 sumNormalForce;
    Vec3 sumFrictionForce;
    const ContactPoint* points = nullptr;
    uint32_t pointCount = 0;
};

class ContactReport {
public:
    virtual ~ContactReport() = default;
    virtual void onContactNotify(ContactPair& pair, uint32_t events) = 0;
};

class Notify {
public:
    virtual ~Notify() = default;
    // True lets the scene delete the broken joint after the call.
    virtual bool onJointBreak(float breakingImpulse, Joint& joint) = 0;
    virtual void onWake(Actor** actors, uint32_t count) { (void)actors; (void)count; }
    virtual void onSleep(Actor** actors, uint32_t count) { (void)actors; (void)count; }
};

class TriggerReport {
public:
    virtual ~TriggerReport() = default;
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};

// Error codes of the output stream. Codes from DebugInfo on are notes, not errors.
enum ErrorCode : int {
    ErrorInvalidParameter = 1,
    ErrorInvalidOperation = 2,
    ErrorOutOfMemory = 3,
    ErrorInternal = 4,
    ErrorDebugInfo = 205,
    ErrorDebugWarning = 206,
    ErrorDebugPrint = 207,
};

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void reportError(int code, const char* message, const char* file, int line) = 0;
    // 0 continues.
    virtual int reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// A byte stream for cooked data.
class Stream {
public:
    virtual ~Stream() = default;
    virtual void readBuffer(void* buffer, uint32_t size) const = 0;
    virtual Stream& storeBuffer(const void* buffer, uint32_t size) = 0;
    // Typed values go through the two buffer calls in the machine's byte order.
    virtual uint8_t readByte() const { return Read<uint8_t>(); }
    virtual uint16_t readWord() const { return Read<uint16_t>(); }
    virtual uint32_t readDword() const { return Read<uint32_t>(); }
    virtual float readFloat() const { return Read<float>(); }
    virtual double readDouble() const { return Read<double>(); }
    virtual Stream& storeByte(uint8_t b) { return storeBuffer(&b, sizeof b); }
    virtual Stream& storeWord(uint16_t w) { return storeBuffer(&w, sizeof w); }
    virtual Stream& storeDword(uint32_t d) { return storeBuffer(&d, sizeof d); }
    virtual Stream& storeFloat(float f) { return storeBuffer(&f, sizeof f); }
    virtual Stream& storeDouble(double f) { return storeBuffer(&f, sizeof f); }

private:
    template <class T> T Read() const {
        T value{};
        readBuffer(&value, sizeof value);
        return value;
    }
};

// A memory allocator with block accounting.
class Allocator {
public:
    virtual ~Allocator() = default;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line, const char* className, int type) = 0;
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* malloc(size_t size, int type) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
    virtual void check(void* memory) { (void)memory; }
};

} // namespace rigid
