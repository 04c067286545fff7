// pvqtool IN OUT: reads a physics-model container in the form its extension
// names (".xml" or ".pvq") and writes it in the form OUT names, whole.
#include "physics/PVQRecords.h"
#include "platform/os/Files.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Converts a physics-model container between its binary and XML forms. The input is parsed into
// one PVQ::Container, which is then serialised completely in memory and passed to a single write,
// so a failed parse leaves the output path untouched. Exit code 2 means wrong usage, 1 a failed
// read or write.
bool EndsWith(const std::string& s, const char* pszTail)
{
    const size_t n = std::strlen(pszTail);
    return s.size() >= n && s.compare(s.size() - n, n, pszTail) == 0;
}

bool ReadInput(const std::string& sPath, PVQ::Container& container)
{
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The test is case-sensitive and everything else counts as XML, so "a.PVQ" goes to the XML
    // parser. Binary data needs its length because it may hold zero bytes.
    if (EndsWith(sPath, ".pvq"))
        return PVQ::FromBinary(container, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return PVQ::FromXmlText(container, bytes.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pvqtool IN.xml|IN.pvq OUT.pvq|OUT.xml\n");
        return 2;
    }
    const std::string sIn = argv[1];
    const std::string sOut = argv[2];
    PVQ::Container container;
    if (!ReadInput(sIn, container)) {
        std::fprintf(stderr, "pvqtool: cannot read %s\n", sIn.c_str());
        return 1;
    }
    // Same rule as for the input: an ending other than ".pvq" yields XML.
    if (EndsWith(sOut, ".pvq")) {
        const std::vector<uint8_t> data = PVQ::ToBinary(container);
        if (!os::WriteFileWhole(sOut, data.data(), data.size())) {
            std::fprintf(stderr, "pvqtool: cannot write %s\n", sOut.c_str());
            return 1;
        }
        return 0;
    }
    const std::string text = PVQ::ToXmlText(container);
    if (!os::WriteFileWhole(sOut, text.data(), text.size())) {
        std::fprintf(stderr, "pvqtool: cannot write %s\n", sOut.c_str());
        return 1;
    }
    return 0;
}
