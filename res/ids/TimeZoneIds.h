#pragma once
// Control ids of the time zone picker (template IDD_TIMEZONE).
namespace TimeZoneIds {
enum : int {
    IDC_ZONES = 1023,
};
}
