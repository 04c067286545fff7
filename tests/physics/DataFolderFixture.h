#pragma once
#include "../edax/EdaxFixture.h"

namespace physicstest {

// A program folder with an empty game-data folder, a user folder, and the
// log captured (the edax tests' fixture).
class DataFolderFixture : public edaxtest::EdaxFixture {
protected:
    std::string DataFile(const std::string& sName) const { return DataPath(sName).c_str(); }
};

} // namespace physicstest
