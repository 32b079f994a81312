// While one option key is moved to or from a settings file, its name is the
// INI key and the file's section its INI section; both are put back after.
#pragma once

#include "common/tables/option_key.h"

class KeyAsItem {
 public:
  KeyAsItem(OptionKey* key, const WCHAR* name, const WCHAR* section)
      : key_(key), valueName_(key->valueName), iniSection_(key->iniSection) {
    key->valueName = name;
    key->iniSection = section;
  }
  ~KeyAsItem() {
    key_->valueName = valueName_;
    key_->iniSection = iniSection_;
  }
  KeyAsItem(const KeyAsItem&) = delete;
  KeyAsItem& operator=(const KeyAsItem&) = delete;

 private:
  OptionKey* key_;
  const WCHAR* valueName_;
  const WCHAR* iniSection_;
};
