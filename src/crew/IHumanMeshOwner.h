#pragma once
// What a human mesh asks of the person it hangs under: whether that person
// is seen this frame. A mesh under anything else counts as unseen.
class IHumanMeshOwner {
public:
    virtual ~IHumanMeshOwner() = default;
    virtual bool IsVisible() const = 0;
};
