#pragma once
// A tool window's controls as plain records: texts, buttons, sliders and
// list boxes by id, and the commands of its File menu. The owner reads and
// writes the records directly; the window draws them and reports what the
// user did through onEvent. Texts are the engine's 8-bit text.
#include <functional>
#include <string>
#include <vector>

namespace dialogs {

struct ToolControl {
    enum class Kind { Edit, MultiLineEdit, ReadOnlyText, Button, HorizontalSlider, VerticalSlider, ListBox };
    int id = 0;
    Kind kind = Kind::Button;
    std::string text;      // edits: the text; buttons: the caption
    std::string group;     // the group box the control stands in
    bool enabled = true;
    int position = 0;      // sliders
    int rangeMin = 0;
    int rangeMax = 100;
    std::vector<std::string> items; // list boxes
    int selected = -1;
};

struct ToolMenuItem {
    int command = 0; // 0: a separator
    std::string text;
};

// What the user did: a button or menu command, a slider moved, a list
// selection changed.
enum class ToolEvent { Command, HorizontalScroll, VerticalScroll, SelectionChanged };

// The files a chooser offers and how the user answers.
struct FileRequest {
    bool save = false;
    std::string defaultExtension; // ".wav"
    std::string initialName;      // "*.wav" or a path
    std::string filter;           // "Sound file (*.wav)|*.wav|"
    bool overwritePrompt = false;
    std::string title;            // "load sw file"; empty: the window's own
    std::string initialFolder;    // where the chooser starts; empty: the current folder
};
// The chosen full path; empty when the user cancelled.
using FileChooser = std::function<std::string(const FileRequest&)>;

struct ToolForm {
    std::string caption;
    int width = 0;  // pixels
    int height = 0;
    std::vector<ToolControl> controls;
    std::vector<ToolMenuItem> fileMenu;
    std::function<void(ToolEvent event, int id)> onEvent;

    ToolControl* Control(int id)
    {
        for (ToolControl& c : controls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
};

} // namespace dialogs
