#!/usr/bin/env bash
# Builds the Debian package of selfview in build-package/, with Debian's build flags (all the
# hardening ones), and checks it with lintian, which must report no error and no warning.
#   tools/package.sh      makes build-package/selfview_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS, so the flags are given as they are.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package -j "${JOBS:-$(nproc)}" >build-package/build.log 2>&1 ||
  { cat build-package/build.log >&2; exit 1; }
rm -f build-package/selfview_*.deb
(cd build-package && cpack -G DEB >cpack.log 2>&1) || { cat build-package/cpack.log >&2; exit 1; }
deb=$(echo build-package/selfview_*.deb)
lintian --fail-on error,warning --display-info "$deb"
echo "package: $deb"
