/*
 * Carries the records of a human type between memory and an XML document, one field list per
 * record serving both reading and writing. Each Transfer runs EdaxStruct::Transfer first and then
 * hands its fields to RecordField under their element names, so a renamed element no longer
 * matches files already written. The body-part tree takes its own path: HUMAN_PART passes its
 * children to TransferSubParts, which reads them recursively and bounds the depth with a
 * per-thread counter.
 */
#include "crew/HumanTypeRecords.h"

#include "crew/HumanMeshRecords.h"

#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "edax/RecordField.h"

namespace {

constexpr const char* kTypeLog = "HUMAN/Type";
// Names for the bits of HUMAN_STUFF::flags as name:value pairs; the default of 6 is main (2) plus
// low (4).
constexpr const char* kMeshKinds = "main:2;low:4;first_person:8;";

// How deep the body-part tree being read is now: reading is recursive.
thread_local int s_nPartDepth = 0;

// Holds the depth one higher for as long as it lives, so the count drops back on every way out, an
// exception included. A copy would lower it twice for one raise, hence no copying.
struct PartDepthScope {
    PartDepthScope() { ++s_nPartDepth; }
    ~PartDepthScope() { --s_nPartDepth; }
    PartDepthScope(const PartDepthScope&) = delete;
    PartDepthScope& operator=(const PartDepthScope&) = delete;
};

// The sub-parts: one "part" element each, beside the part's own fields.
void TransferSubParts(EdaxArchive& ar, std::vector<HUMAN_PART>& parts)
{
    static const StringA kName("part");
    edaxdetail::Guarded(ar, kName, kName, [&] {
        // Only a data transfer has a document; an editor operation leaves here with the parts
        // untouched.
        XmlDocument* pDoc = ar.GetDocument();
        if (!pDoc)
            return;
        if (ar.IsWriting()) {
            for (HUMAN_PART& part : parts)
                edaxdetail::WriteRecord(ar, *pDoc, part, kName);
            return;
        }
        // Reading replaces the list, so it ends up empty when the element has no parts or the
        // limit is reached.
        parts.clear();
        // The outermost part is read at depth 0. With a limit of 3, parts at depths 0, 1 and 2
        // would take children and one at depth 3 would not.
        if (s_nPartDepth >= HUMAN_PART::kMaxDepth) {
            // Logged only when a child is really dropped; a tree that ends exactly at the limit
            // passes in silence.
            if (pDoc->GetCursor().child(kName.c_str()))
                Logger::Instance().Log(Logger::Error, kTypeLog, __LINE__,
                                       "Body parts of '%s' nest deeper than %d levels: the deeper parts are left out",
                                       pDoc->GetPath().c_str(), HUMAN_PART::kMaxDepth);
            return;
        }
        // Raised just for the children of this part, so siblings are all read at the same depth.
        const PartDepthScope scope;
        // The reference is good only until the next emplace_back, which may move the vector's
        // storage.
        edaxdetail::ReadRecordItems<HUMAN_PART>(*pDoc, kName, [&]() -> HUMAN_PART& { return parts.emplace_back(); });
    });
}

} // namespace

void HUMAN_PART::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, locator, "locator");
    RecordField(ar, name, "name");
    RecordField(ar, particle, "particle");
    TransferSubParts(ar, part);
    RecordField(ar, flag, "flag", EDAX_F_KEEP);
}

void TEX_CHANGE::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, from, "from", EDAX_F_FILENAME);
    RecordField(ar, to, "to", EDAX_F_FILENAME);
}

void HUMAN_HEAD::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, head_level, "head_level");
    RecordField(ar, head_tex, "head_tex");
}

void HUMAN_SKIN::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, skin_level, "skin_level");
    RecordField(ar, corpse_level, "corpse_level");
    RecordField(ar, palms_level, "palms_level");
    RecordField(ar, main_tex, "main_tex");
    RecordField(ar, hands_tex, "hands_tex");
    RecordField(ar, corpse_tex, "corpse_tex");
    RecordField(ar, lod_tex, "lod_tex");
}

void HUMAN_LEVEL_STUFF::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, level, "level");
}

void HUMAN_STUFF::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, mesh, "mesh", EDAX_F_FILENAME);
    RecordField(ar, locator, "locator");
    RecordField(ar, animatable, "animatable", EDAX_F_KEEP);
    RecordField(ar, visible, "visible", EDAX_F_KEEP);
    RecordField(ar, flags, "flags", EDAX_F_KEEP | EDAX_F_FLAGS, StringA(kMeshKinds));
}

void HUMAN_TYPE::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, type_name, "type_name");
    RecordField(ar, officer, "officer", EDAX_F_KEEP);
    RecordField(ar, parts, "parts");
    RecordField(ar, head, "head");
    RecordField(ar, skin, "skin");
    RecordField(ar, cap, "cap");
    RecordField(ar, stuff, "stuff");
    RecordField(ar, phys_mesh, "phys_mesh", EDAX_F_FILENAME);
    RecordField(ar, ground_controller, "ground_controller");
    RecordField(ar, air_controller, "air_controller");
    RecordField(ar, drift_controller, "drift_controller");
    RecordField(ar, lod_treshold, "lod_treshold");
}
