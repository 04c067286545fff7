#pragma once
// An editable structure of a list control's panel: a list of elements with
// their properties. It owns the objects it is given and deletes them from
// the last to the first.
#include "core/StringA.h"

#include <memory>
#include <vector>

class CListCtrlEx;
class EditableAbstractProperty;

class EditorManagedStruct {
public:
    EditorManagedStruct() = default;
    virtual ~EditorManagedStruct() {
        while (!m_owned.empty())
            m_owned.pop_back();
    }
    EditorManagedStruct(const EditorManagedStruct&) = delete;
    EditorManagedStruct& operator=(const EditorManagedStruct&) = delete;

    virtual StringA GetName() const { return {}; }
    // The properties of the selected element.
    virtual int GetPropertyCount() const = 0;
    virtual EditableAbstractProperty* GetProperty(int nIndex) = 0;
    virtual void AddElement() = 0;
    virtual void DeleteElement(int nIndex) = 0;
    virtual void OnPropertyChanged() = 0;
    // What the panel's notification hands its parent.
    virtual void* GetData() { return this; }

    void Own(std::unique_ptr<EditorManagedStruct> pObject) { m_owned.push_back(std::move(pObject)); }
    CListCtrlEx* GetListCtrl() const noexcept { return m_pList; }
    void SetListCtrl(CListCtrlEx* pList) noexcept { m_pList = pList; }

private:
    std::vector<std::unique_ptr<EditorManagedStruct>> m_owned;
    CListCtrlEx* m_pList = nullptr;
};
