// The screens' data from the archives: picture sets that are not menus, and the CP932 names that
// the screens write in UTF-8.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace tessel {

class TMBF;
class TScnPlay;

// The CP932 bytes of a name the screens write in UTF-8 (the name as it is when it has none).
std::string Cp932(std::string_view utf8);

// A picture set of the main archive (then the second), not made into a menu; none when absent.
std::unique_ptr<TMBF> LoadPictureSet(TScnPlay& player, std::string_view cp932_name);

}  // namespace tessel
