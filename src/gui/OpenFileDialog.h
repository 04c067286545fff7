#pragma once
// Opens a file: the explorer, the mask it lists by, and Open and Cancel.

#include "core/StringA.h"
#include "gui/FileDialog.h"

namespace Gui {

class Label;

class OpenFileDialog : public FileDialog {
public:
    ~OpenFileDialog() override;
    static RefPtr<OpenFileDialog> create();

    void init() override;
    // Accepted only while a file is selected.
    void onOk() override;

    // The selected file's bare name, empty when none is.
    StringA fileName() const;
    // The explorer lists by the mask, and the mask line shows it.
    void setMask(const StringA& mask);
    // The explorer lists by the mask; the mask line stays as it is.
    void setMask(const StringA& mask, bool showIt);
    Label* getMaskLabel() const noexcept { return maskLabel.Get(); }

protected:
    OpenFileDialog() = default;

private:
    RefPtr<Label> maskLabel;
};

} // namespace Gui
