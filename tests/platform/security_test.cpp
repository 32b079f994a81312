// Security as data: descriptors built with the usual calls are recorded per
// file; the caller's identity answers the administrator test.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

// Builds security descriptors with the Win32 calls, attaches them to sandbox files and compares
// what RecordedSecurity gives back as text. The other tests switch the caller with SetUser or
// ImpersonateOnThread and check what follows from it: the administrator test, the user name, and
// who can open protected data. BuildFolderAcl has to run before a test uses admins_ or acl_;
// TearDown releases both.
class SecurityTest : public kelptest::SandboxTest {
 protected:
  // The data-folder descriptor: owner administrators; authenticated users
  // modify, administrators and the system full control, inherited.
  void BuildFolderAcl() {
    static SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                         0, 0, 0, 0, &admins_));
    // The size goes in as the buffer's room and comes back as the SID's length, so it is set again
    // for the second SID.
    DWORD size = sizeof users_;
    ASSERT_TRUE(CreateWellKnownSid(WinAuthenticatedUserSid, nullptr, users_, &size));
    size = sizeof system_;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system_, &size));
    // The list gets exactly the room its three entries need. An ACE structure already counts the
    // first DWORD of its SID, hence the subtraction: 8 for the header, then 8 + 16 for
    // administrators and 8 + 12 for each of the other two, 72 bytes in all.
    DWORD acl_size = sizeof(ACL);
    for (PSID s : {admins_, static_cast<PSID>(users_), static_cast<PSID>(system_)})
      acl_size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(s);
    acl_ = static_cast<PACL>(GlobalAlloc(GPTR, acl_size));
    ASSERT_TRUE(InitializeAcl(acl_, acl_size, ACL_REVISION));
    // The two flags together are 0x3, the second field of each entry in kFolderDacl.
    const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    // Entries are recorded in the order they are added, so changing the order of these three calls
    // means changing kFolderDacl as well.
    ASSERT_TRUE(AddAccessAllowedAceEx(acl_, ACL_REVISION, inherit, 0x1301BF, users_));
    ASSERT_TRUE(AddAccessAllowedAceEx(acl_, ACL_REVISION, inherit, 0x1F01FF, admins_));
    ASSERT_TRUE(AddAccessAllowedAceEx(acl_, ACL_REVISION, inherit, 0x1F01FF, system_));
    EXPECT_FALSE(AddAccessAllowedAce(acl_, ACL_REVISION, 1, admins_)) << "the list is full";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOCATED_SPACE_EXCEEDED));
  }
  // Either pointer may be null here: some tests never call BuildFolderAcl, and a failed assertion
  // can leave it half done.
  void TearDown() override {
    if (admins_) FreeSid(admins_);
    if (acl_) GlobalFree(acl_);
    SandboxTest::TearDown();
  }
  PSID admins_ = nullptr;
  // Users and system live in fixed buffers and need no release, unlike admins_ and acl_. They hold
  // nothing usable until BuildFolderAcl fills them.
  BYTE users_[SECURITY_MAX_SID_SIZE];
  BYTE system_[SECURITY_MAX_SID_SIZE];
  PACL acl_ = nullptr;
};

// Each entry reads type, inheritance flags, access mask and SID, in the order BuildFolderAcl adds
// them: authenticated users, administrators, system.
constexpr const char* kFolderDacl =
    "D:(A;0x3;0x1301bf;S-1-5-11)(A;0x3;0x1f01ff;S-1-5-32-544)(A;0x3;0x1f01ff;S-1-5-18)";

TEST_F(SecurityTest, FolderSecurityIsRecordedPerPath) {
  BuildFolderAcl();
  // The descriptor only points at admins_ and acl_, so both must stay allocated while it is in
  // use.
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, admins_, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl_, FALSE));
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\_kelp"), &sa));
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"c:\\_KELP"), std::string("O:S-1-5-32-544") + kFolderDacl);

  PutFile(u"C:\\_kelp\\KC52M310.ini", "");
  // The descriptor carries an owner too, but the flag selects the access list alone, so no "O:"
  // part may appear in the record.
  ASSERT_TRUE(SetFileSecurityW(TEXT("C:\\_kelp\\KC52M310.ini"), DACL_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\_kelp\\KC52M310.ini"), kFolderDacl)
      << "only the part asked for";
  WCHAR name[] = TEXT("C:\\_kelp\\KC52M310.ini");
  // This call returns its error code instead of setting the last error. It changes the owner
  // alone, and the list recorded before must survive.
  EXPECT_EQ(SetNamedSecurityInfoW(name, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, admins_, nullptr, nullptr,
                                  nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\_kelp\\KC52M310.ini"),
            std::string("O:S-1-5-32-544") + kFolderDacl);
  WCHAR missing[] = TEXT("C:\\_kelp\\none.ini");
  EXPECT_EQ(SetNamedSecurityInfoW(missing, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl_,
                                  nullptr),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  kelp::sandbox::SetUser(u"plain", false);
  EXPECT_FALSE(SetFileSecurityW(TEXT("C:\\_kelp"), OWNER_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OWNER))
      << "only a member may make the group the owner";
}

// The administrator test as the driver runs it: impersonate self, open the
// thread token, check access to a descriptor that grants administrators only.
BOOL IsAdministrator() {
  if (!ImpersonateSelf(SecurityImpersonation)) return FALSE;
  HANDLE token = nullptr;
  BOOL ok = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token);
  // The opened token stays valid after the revert. Reverting before ok is tested ends the
  // impersonation on both paths.
  RevertToSelf();
  if (!ok) return FALSE;
  static SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                           &admins);
  BYTE acl_buf[64];
  auto* acl = reinterpret_cast<PACL>(acl_buf);
  InitializeAcl(acl, sizeof acl_buf, ACL_REVISION);
  AddAccessAllowedAce(acl, ACL_REVISION, 3, admins);
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  // AccessCheck rejects a descriptor without an owner and a group, so both are set although only
  // the list decides the result.
  SetSecurityDescriptorOwner(&sd, admins, FALSE);
  SetSecurityDescriptorGroup(&sd, admins, FALSE);
  // Read maps to 1, write to 2, execute to nothing and all to 3. The check below asks for 1, which
  // lies within the mask 3 granted to administrators.
  GENERIC_MAPPING mapping{1, 2, 0, 3};
  PRIVILEGE_SET privileges;
  DWORD privileges_size = sizeof privileges, granted = 0;
  BOOL status = FALSE;
  ok = AccessCheck(&sd, token, 1, &mapping, &privileges, &privileges_size, &granted, &status);
  CloseHandle(token);
  FreeSid(admins);
  // The return value says whether the check could be made, and status whether access was granted;
  // both are needed for a yes.
  return ok && status;
}

TEST_F(SecurityTest, TheAdministratorTestFollowsTheIdentity) {
  struct Case {
    const char16_t* user;
    bool admin;
  } cases[] = {{u"KelpUser", true}, {u"plain", false}, {u"SYSTEM", true}};
  for (const auto& c : cases) {
    kelp::sandbox::SetUser(c.user, c.admin);
    EXPECT_EQ(IsAdministrator(), c.admin ? TRUE : FALSE);
    WCHAR name[64];
    DWORD size = 64;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), c.user);
  }
  HANDLE token = nullptr;
  // This also shows that IsAdministrator left no impersonation behind on the thread.
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
      << "no impersonation, no thread token";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  kelp::sandbox::ImpersonateOnThread(u"client", false);
  WCHAR name[64];
  DWORD size = 3;
  EXPECT_FALSE(GetUserNameW(name, &size));
  // "client" has six characters and the terminator makes seven; the failing call reports the room
  // needed.
  EXPECT_EQ(size, 7u);
  size = 64;
  GetUserNameW(name, &size);
  EXPECT_EQ(std::u16string(name), u"client");
  RevertToSelf();
  size = 64;
  GetUserNameW(name, &size);
  // With the impersonation gone, the name is again the one set by the last row of the table.
  EXPECT_EQ(std::u16string(name), u"SYSTEM");
}

}  // namespace

namespace {

TEST_F(SecurityTest, RecordsFollowMovesAndGoWithDeletes) {
  BuildFolderAcl();
  PutFile(u"C:\\a.ini", "");
  WCHAR name[] = TEXT("C:\\a.ini");
  ASSERT_EQ(
      SetNamedSecurityInfoW(name, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl_, nullptr),
      static_cast<DWORD>(ERROR_SUCCESS));
  // CREATE_ALWAYS empties the existing file but does not make it a new one, so its record has to
  // stay.
  HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\a.ini"), kFolderDacl) << "an overwrite keeps the security";
  ASSERT_TRUE(MoveFileExW(name, TEXT("C:\\b.ini"), 0));
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\b.ini"), kFolderDacl);
  ASSERT_TRUE(DeleteFileW(TEXT("C:\\b.ini")));
  PutFile(u"C:\\b.ini", "");
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\b.ini"), "") << "a new file of the old name starts bare";
}

// The data-protection service: a blob made for a user is turned back only by
// that user; one made for the machine by every user of it. A changed blob is
// refused either way.
TEST_F(SecurityTest, ProtectedDataIsForTheUserOrForTheMachine) {
  BYTE secret[] = {'7', '3', '9', '1'};
  // Copies the blob into a string and frees the service's buffer, so callers own nothing but the
  // string.
  auto protect = [&](DWORD flags) {
    DATA_BLOB in{sizeof secret, secret}, out{0, nullptr};
    EXPECT_TRUE(
        CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN | flags, &out));
    std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return blob;
  };
  // Takes the blob by value because DATA_BLOB wants a writable pointer. A failure comes back as
  // the word "refused", so one comparison covers both outcomes.
  auto unprotect = [](std::string blob) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())}, out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
      return std::string("refused");
    std::string data(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return data;
  };
  // Both blobs are made before the identity changes below, so they belong to the fixture's user
  // and not to Other.
  const std::string mine = protect(0), machine = protect(CRYPTPROTECT_LOCAL_MACHINE);
  EXPECT_EQ(unprotect(mine), "7391");
  EXPECT_EQ(unprotect(machine), "7391");
  EXPECT_EQ(machine.find("7391"), std::string::npos) << "not in the clear";
  kelp::sandbox::ImpersonateOnThread(u"Other", false);
  EXPECT_EQ(unprotect(mine), "refused") << "another user";
  EXPECT_EQ(unprotect(machine), "7391") << "the machine's, for every user";
  std::string changed = machine;
  // One flipped bit in the middle is enough. The machine blob is used because Other could open it
  // a moment ago, so only the change can explain the refusal.
  changed[changed.size() / 2] ^= 1;
  EXPECT_EQ(unprotect(changed), "refused");
  kelp::sandbox::StopImpersonationOnThread();
}

}  // namespace
