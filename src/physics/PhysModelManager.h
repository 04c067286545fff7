#pragma once
#include "core/StringA.h"

#include <map>
#include <memory>

namespace PVQ {
struct Container;
}

// Every physics-model container loaded, by its path without extension, so
// objects built from one description share it. Of a model's two files the
// XML file is read only when it is newer than the binary file.
class PhysModelManager {
public:
    // The container of a description, loaded on first use; empty when it
    // cannot be loaded (logged, nothing cached, tried again next time).
    std::shared_ptr<PVQ::Container> GetContainer(const StringA& sName);
    void Clear() { m_containers.clear(); }
    size_t GetCount() const { return m_containers.size(); }

    // The key of a resolved path: cut at the last '.' of its last component.
    static StringA KeyOf(const StringA& sResolved);

private:
    std::map<StringA, std::shared_ptr<PVQ::Container>> m_containers;
};
