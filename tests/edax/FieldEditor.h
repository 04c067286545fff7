#pragma once
// A property editor for tests: it lists the fields of each editor pass and
// in a read pass gives one float field a chosen value, as a user's edit would.
#include "edax/EdaxArchive.h"
#include "edax/EdaxEditor.h"

#include <string>
#include <vector>

namespace edaxtest {

class FieldEditor final : public IEdaxEditor {
public:
    void TransferField(EdaxArchive& ar, const EdaxField& field) override
    {
        fields.push_back(field.sName.c_str());
        if (ar.Has(EDAX_READ) && field.sName == sEdited.c_str() && field.eType == EdaxFieldType::Float)
            *static_cast<float*>(field.pValue) = fEdited;
    }
    void* InsertRecordItem(EdaxStruct&, void*, void*, uintptr_t, int) override { return &item; }
    void AppendMenuEntry(void*, const char*, uint32_t) override {}
    void* GetSelectedItem(void*) override { return &item; }

    int item = 0;
    std::vector<std::string> fields;
    std::string sEdited;
    float fEdited = 0.0f;
};

} // namespace edaxtest
