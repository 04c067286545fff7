#pragma once

// The camera's holder of one frame's immediate geometry (texts, lines, rope
// segments): the camera creates it and owns it.
class CCameraDynamicObject {
public:
    using TypeId = const char*;
    static const char TYPEID[];

    CCameraDynamicObject() = default;
    virtual ~CCameraDynamicObject() = default;
    CCameraDynamicObject(const CCameraDynamicObject&) = delete;
    CCameraDynamicObject& operator=(const CCameraDynamicObject&) = delete;

    TypeId GetTypeId() const { return m_pTypeId; }
    void SetTypeId(TypeId pTypeId) { m_pTypeId = pTypeId; }

private:
    TypeId m_pTypeId = TYPEID;
};
