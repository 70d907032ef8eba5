#pragma once
// Control ids of the match set dialog (template IDD_MATCH_SET); OK and
// Cancel are kx::IDOK and kx::IDCANCEL.
namespace MatchSetIds {
enum : int {
    IDC_DELETE = 1031,
    IDC_ADD = 1066,
    IDC_ENTRIES = 1068,
    IDC_EDIT = 1069,
};
}
