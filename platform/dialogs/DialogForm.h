#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dialogs {

// Texts in these records are the engine's 8-bit Windows-1251 text; the
// dialog converts them for display.
struct ComboBox {
    int id = 0;
    std::string label;
    std::vector<std::string> items;
    int selected = -1; // -1: nothing selected
};

struct CheckBox {
    int id = 0;
    std::string label;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// What the dialog found out about the machine while opening.
struct DialogEnvironment {
    // An OpenGL 3.3 core context could be created (both renderers need one).
    bool graphicsAvailable = false;
    // The primary display's modes in enumeration order.
    std::vector<DisplayMode> displayModes;
    // PCI vendor id guessed from the driver's vendor text; 0 when unknown.
    uint32_t vendorId = 0;
    // Largest sample count a multisampled render target may have.
    int maxSamples = 0;
};

enum class DialogResult { Ok = 1, Cancel = 2 };

// A modal form of labelled combo boxes and check boxes with OK and Cancel.
struct DialogForm {
    std::string caption;
    std::string okText = "OK";
    std::string cancelText = "Cancel";
    std::vector<ComboBox> combos;
    std::vector<CheckBox> checks;

    // Fills the controls once the dialog is open; false ends it as cancelled.
    std::function<bool(const DialogEnvironment&)> onInit;
    // A combo box's selection was changed by the user.
    std::function<void(int id)> onSelectionChanged;
    // OK was pressed; the dialog then ends with Ok.
    std::function<void()> onOk;

    ComboBox* Combo(int id) {
        for (ComboBox& c : combos)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    CheckBox* Check(int id) {
        for (CheckBox& c : checks)
            if (c.id == id)
                return &c;
        return nullptr;
    }
};

} // namespace dialogs
