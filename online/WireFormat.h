// WireFormat: every name and text that the maker's server or the stored settings file fixes.
//
// Fixed by the formats, not by this program: the server reads these form fields and answers with
// these tags, earlier copies of the program read and write these settings, and the check's error
// lines are read by the maker. Change none of them.
#pragma once

namespace arvelon::online::wire {

// The maker's site: the pages posted to, and the form's fields as "name=".
inline constexpr char kCheckPage[] = "/php/check2.php";
inline constexpr char kFeedbackPage[] = "/php/feedback.php";
inline constexpr char kCheckCommand[] = "cmd=check";
inline constexpr char kFeedbackCommand[] = "cmd=feedback";
inline constexpr char kAppNameField[] = "appname=";
inline constexpr char kVersionField[] = "version=";
inline constexpr char kOsField[] = "os=";
inline constexpr char kLocaleField[] = "local=";
inline constexpr char kGuidField[] = "guid=";
inline constexpr char kStartsField[] = "howmany=";
inline constexpr char kFeedbackField[] = "feedback=";
inline constexpr char kEmailField[] = "email=";

// The server's replies: the check's tags, its refusal, and the feedback's acceptance.
inline constexpr char kVersionTag[] = "version";
inline constexpr char kUrlTag[] = "url";
inline constexpr char kRefusal[] = "ERROR";
inline constexpr char kFeedbackAccepted[] = "OK";
inline constexpr char kLikePhrase[] = "I like it!";
inline constexpr char kDislikePhrase[] = "I dislike it!";

// The settings file: its group and keys.
inline constexpr char kSettingsGroup[] = "Settings";
inline constexpr char kShowUpdateKey[] = "ShowUpdate";
inline constexpr char kLastCheckKey[] = "LastUpdateCheck";
inline constexpr char kLastCheckCountKey[] = "LastUpdateCheckCount";
inline constexpr char kInstalledVersionKey[] = "InstalledVersion";
inline constexpr char kStartsKey[] = "HowMany";
inline constexpr char kServerVersionKey[] = "CurrentVersion";
inline constexpr char kServerUrlKey[] = "CurrentURL";

// The update check's error lines.
inline constexpr char kLocaleError[] = "Error: LocaleName2 problem!";
inline constexpr char kDigestError[] = "Error: MD5 generate problem!";
inline constexpr char kGuidError[] = "Error: GUID generate problem!";
inline constexpr char kSettingsError[] = "Error: Registry open problem!";
inline constexpr char kSecureResponse[] = "HTTPS Response:\r";
inline constexpr char kPlainResponse[] = "HTTP Response:\r";
inline constexpr char kInvalidResponse[] = "INVALIDSERVERRESPONSE";
inline constexpr char kErrorSuffix[] = " Error:\r";

}  // namespace arvelon::online::wire
