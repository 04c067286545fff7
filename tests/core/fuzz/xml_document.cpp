// Opens arbitrary bytes as a document file and walks it through the cursor
// API: every reader, the curve reader, and a save that must read back to
// the same text.
#include "core/TypedModifier.h"
#include "core/XmlDocument.h"

#include "FuzzUserFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMaxDepth = 48;

// The input file and the log live in the process's own temporary folder.
const std::string& InputPath() {
    static const FuzzUserFolder s_folder("xml");
    static const std::string s_path = (s_folder.Path() / "input.xml").string();
    return s_path;
}

class TextWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

std::string Serialise(const pugi::xml_document& doc) {
    TextWriter writer;
    doc.save(writer, "\t", pugi::format_raw, pugi::encoding_utf8);
    return writer.text;
}

void ReadEverything(XmlDocument& doc) {
    volatile float sink = doc.GetFloat() + float(doc.GetInt()) + doc.ReadFloat("val") + float(doc.ReadInt("x"));
    StringA sText;
    doc.ReadString("name", sText);
    sink = sink + float(std::string(doc.GetText()).size() + std::string(doc.ReadText("t")).size());
    float4 v;
    doc.ReadFloat4(v);
    float4x3 m;
    doc.ReadMatrix(m);
    KeyCurve curve;
    curve.ReadKeys(doc);
    sink = sink + curve.Evaluate(v.x) + m.m[3][2];
    (void)sink;
}

void Walk(XmlDocument& doc, int depth) {
    ReadEverything(doc);
    if (depth >= kMaxDepth)
        return;
    for (pugi::xml_node child = doc.GetCursor().first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // The first element of each name starts an iteration over its kind.
        if (child.previous_sibling(child.name()))
            continue;
        const pugi::xml_node parent = doc.GetCursor();
        if (!doc.EnterChild(child.name()))
            std::abort();
        do {
            Walk(doc, depth + 1);
        } while (doc.NextSibling(child.name()));
        if (doc.GetCursor() != parent)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    XmlDocument doc(StringA(path.c_str()), false);
    if (!doc.IsOpen())
        return 0;
    Walk(doc, 0);

    // What is saved reads back to the same document.
    const std::string first = Serialise(*doc.GetDocument());
    XmlDocument again;
    if (!again.ParseText(first.c_str()))
        std::abort();
    if (Serialise(*again.GetDocument()) != first)
        std::abort();
    return 0;
}
