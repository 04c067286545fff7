/*
 * Each record lists its members in Transfer through RecordField, and that one pass gives a field
 * its name, flags and choice list. The tests compare captions, ids and child positions with those
 * strings and that order, so renaming or moving a RecordField call changes what they expect. A
 * field's id comes from its name alone, which Id computes for comparison with tree item data.
 * FieldEditorTest keeps its own editor registered from SetUp to TearDown, and the records are used
 * between the two.
 */
#pragma once
// Records for the field editor's tests, and a fixture that registers the
// field editor on a fresh desktop.
#include "EditorFixture.h"

#include "editors/CEdaxFieldEditor.h"

#include "core/Array.h"
#include "core/List.h"
#include "core/Matrix.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "core/VectorModifier.h"
#include "edax/EdaxObjectRef.h"
#include "edax/EdaxStruct.h"
#include "edax/FieldKey.h"
#include "edax/RecordField.h"

namespace fieldtest {

// The order in Transfer matters: the tree tests take child 0 of the record's item as speed and
// child 1 as points.
struct PointsRecord : EdaxStruct {
    float m_fSpeed = 0.0f;
    LIST<float> m_points;
    void Transfer(EdaxArchive& ar) override {
        RecordField(ar, m_fSpeed, "speed");
        RecordField(ar, m_points, "points");
    }
};

struct Crew : EdaxStruct {
    int m_nSailors = 0;
    void Transfer(EdaxArchive& ar) override { RecordField(ar, m_nSailors, "sailors"); }
};

// Records held by value, in a list and through pointers.
struct FleetRecord : EdaxStruct {
    Crew m_flagship;
    LIST<Crew> m_crews;
    // Entries must come from new, because the destructor deletes them. A null entry is allowed,
    // since delete ignores it.
    ARRAY<Crew*> m_reserve;
    ~FleetRecord() override {
        for (Crew* p : m_reserve)
            delete p;
    }
    void Transfer(EdaxArchive& ar) override {
        RecordField(ar, m_flagship, "flagship");
        RecordField(ar, m_crews, "crews");
        RecordField(ar, m_reserve, "reserve");
    }
};

// One field of every kind the pop-ups edit.
struct AllKinds : EdaxStruct {
    bool m_bOn = false;
    StringA m_sName = "hull";
    StringA m_sFile = "a.xml";
    StringA m_sPlain = "plain";
    int m_nCount = 5;
    uint32_t m_dwWord = 7;
    uint32_t m_dwState = 2;
    uint32_t m_dwBits = 3;
    float m_fSpeed = 1.5f;
    float2 m_v2{1, 2};
    float3 m_v3{1, 2, 3};
    float4 m_v4{1, 2, 3, 4};
    // The first component lies above 1, so a colour brighter than the usual 0 to 1 range is among
    // the samples.
    float3 m_color{2, 1, 0.5f};
    float4 m_color4{0.5f, 0.25f, 0.0f, 0.75f};
    float4x3 m_matrix = float4x3::Identity();
    typedModifier<float> m_curve;
    modifier2 m_curve2;
    modifier4 m_curve4;
    LIST<StringA> m_names;
    ARRAY<int> m_numbers;

    void Transfer(EdaxArchive& ar) override {
        RecordField(ar, m_bOn, "on");
        RecordField(ar, m_sName, "name");
        // Carries the enum flag but passes no choice list, unlike state and bits below.
        RecordField(ar, m_sFile, "file", EDAX_F_FILENAME | EDAX_F_ENUM);
        RecordField(ar, m_sPlain, "plain", EDAX_F_COLOR | EDAX_F_KEEP);
        RecordField(ar, m_nCount, "count");
        RecordField(ar, m_dwWord, "word");
        // Choices are label:value pairs parted by semicolons, so the initial 2 is the value beside
        // Free. This list ends in a semicolon and the next one does not.
        RecordField(ar, m_dwState, "state", EDAX_F_ENUM, StringA("Locked:0;Limited:1;Free:2;"));
        // The values are single bits that can be combined: the initial 3 is 1 | 2, so both choices
        // start set.
        RecordField(ar, m_dwBits, "bits", EDAX_F_FLAGS | EDAX_F_ENUM, StringA("Detail bump:1;Far bump:2"));
        RecordField(ar, m_fSpeed, "speed");
        RecordField(ar, m_v2, "v2");
        RecordField(ar, m_v3, "v3");
        RecordField(ar, m_v4, "v4");
        RecordField(ar, m_color, "color", EDAX_F_COLOR);
        RecordField(ar, m_color4, "color4", EDAX_F_COLOR);
        RecordField(ar, m_matrix, "matrix");
        RecordField(ar, m_curve, "curve");
        RecordField(ar, m_curve2, "curve2");
        RecordField(ar, m_curve4, "curve4");
        RecordField(ar, m_names, "names");
        RecordField(ar, m_numbers, "numbers");
    }
};

constexpr uint32_t Id(const char* pszName) { return EdaxFieldId(pszName); }

class FieldEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        EdaxEditor::Register(&editor);
    }
    // The editor is a member of the fixture, so its registration is withdrawn while it still
    // exists, in the reverse order of SetUp.
    void TearDown() override {
        EdaxEditor::Register(nullptr);
        EditorTest::TearDown();
    }

    CEdaxFieldEditor editor;
};

} // namespace fieldtest
