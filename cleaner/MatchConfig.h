// autodel.xml: the saved match entries of the delete page, section "AUTODEL".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MatchConfig {
    std::vector<std::string> matchList;
    int32_t matchCurrent = 0;   // read and written back, never changed
    bool moveToTrash = false;   // the page's "Move to Trash" box
};

// Key of the "Move to Trash" box, written after "match_current".
extern const char* const kMoveToTrashKey;

// Reads the file (creating it, holding only its root, when missing). Empty
// or missing entries among the first "match_num" are skipped.
MatchConfig LoadMatchConfigFile(const std::string& path);
// Writes the entries from match00 on, at most eleven, then "match_num",
// "match_current" and the trash key. Keys of a longer earlier list stay.
void SaveMatchConfigFile(const std::string& path, const MatchConfig& config);
