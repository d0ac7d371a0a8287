// The maker's web site as the build configured it.
#include "identity/SiteHost.h"

namespace arvelon::identity {

Site BuiltInSite() {
    return {QStringLiteral(ARVELON_MAKER_SITE_HOST), {}};
}

}  // namespace arvelon::identity
