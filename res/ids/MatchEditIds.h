#pragma once
// Control ids of the match edit dialog (template IDD_MATCH_EDIT); OK and
// Cancel are kx::IDOK and kx::IDCANCEL.
namespace MatchEditIds {
enum : int {
    IDC_PATTERN = 1071,
};
}
