#pragma once
// Every named message by which the editor controls tell their owners of a
// change, registered before the program's main function runs: "class::member".
#include <string_view>
#include <vector>

const std::vector<std::string_view>& EditorMessageNames();
