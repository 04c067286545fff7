/*
 * Moves a spoken line between memory and a chunked file image. Saving builds the bytes first and
 * then writes them in one go. Loading maps the file and hands the image to ReadSentenceImage,
 * which parses into a copy and assigns it back once the read has succeeded. Transfer holds the one
 * field list behind both directions.
 */
#include "crew/CSentence.h"

#include "scene/VQChunk.h"

#include "core/Logger.h"
#include "platform/os/Files.h"
#include "platform/os/MappedFile.h"

#include <vector>

void CSentence::Transfer(VQArchive& ar)
{
    // The numbers are the chunk ids kept in the file, 1 to 12 without repeats; renumbering a field
    // stops files already written from matching it.
    VQChunk::TransferString(1, m_sExtractorText, ar);
    VQChunk::TransferString(2, m_sText, ar);
    VQChunk::TransferStruct(3, m_soundInfo, ar);
    VQChunk::TransferRecordArray(4, m_words, ar);
    VQChunk::TransferArray(5, m_phonemes, ar);
    VQChunk::TransferRecordArray(6, m_mouthTracks, ar);
    VQChunk::TransferRecordArray(7, m_gestureTracks, ar);
    VQChunk::TransferStruct(8, m_expressions, ar);
    VQChunk::TransferStruct(9, m_headAngles, ar);
    VQChunk::TransferStruct(10, m_eyeAngles, ar);
    VQChunk::TransferDword(11, m_fDuration, ar);
    VQChunk::TransferRecordArray(12, m_scripts, ar);
}

bool SaveSentenceFile(const StringA& sPath, CSentence& sentence)
{
    std::vector<uint8_t> bytes;
    if (!sentence.SaveToMemoryAs(CSentence::kFileMagic, bytes))
        return false;
    return os::WriteFileWhole(sPath.View(), bytes.data(), bytes.size());
}

bool ReadSentenceImage(const uint8_t* pData, size_t nSize, CSentence& sentence, const StringA& sName)
{
    // Read into a copy so that a refused file leaves nothing half-read.
    CSentence read(sentence);
    StringA sFault;
    const VQStruct::ReadResult result = read.ReadFromMemoryAs(CSentence::kFileMagic, pData, nSize, &sFault);
    if (result == VQStruct::ReadResult::BadVersion) {
        Logger::Instance().Log(Logger::Warning, CSentence::kLogSource, __LINE__,
                               "Sentence: %s is not a sentence file", sName.c_str());
        return false;
    }
    if (result != VQStruct::ReadResult::Ok) {
        Logger::Instance().Log(Logger::Warning, CSentence::kLogSource, __LINE__, "Sentence: %s is damaged: %s",
                               sName.c_str(), sFault.c_str());
        return false;
    }
    // CSentence declares its copy operations and so gets no implicit move: this is a copy
    // assignment.
    sentence = std::move(read);
    return true;
}

bool LoadSentenceFile(const StringA& sPath, CSentence& sentence)
{
    os::MappedFile file;
    if (file.Open(sPath.View()) != os::MappedFile::Result::Opened) {
        Logger::Instance().Log(Logger::Warning, CSentence::kLogSource, __LINE__, "Sentence: %s cannot be read",
                               sPath.c_str());
        return false;
    }
    // The image points into the mapping, so the file object has to live until the parse returns.
    return ReadSentenceImage(file.Data(), file.Size(), sentence, sPath);
}
