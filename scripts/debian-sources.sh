# Debian's source packages for the builds from source (sourced by the scripts that need them).
# Each suite a host package may come from needs its own deb-src entry: the machine's sources list may hold
# none, or only some, so every suite is checked on its own and the missing ones are added in a file of
# ours. apt is asked through its own configuration, so APT_CONFIG points all of it elsewhere.

# The suites of this Debian release that host packages come from.
debian_source_suites() {
  local release
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
  echo "$release" "$release-updates" "$release-security"
}

# Adds a deb-src entry for every suite that has none; a suite's sources come from the archive its
# binaries come from, so a local mirror serves both.
ensure_debian_sources() {
  local targets suite uri parts entries=""
  targets=$(apt-get indextargets --no-release-info --format '$(TARGET_OF) $(RELEASE) $(COMPONENT) $(REPO_URI)')
  for suite in $(debian_source_suites); do
    grep -q "^deb-src $suite main " <<<"$targets" && continue
    uri=$(awk -v suite="$suite" '$1 == "deb" && $2 == suite && $3 == "main" { print $4; exit }' <<<"$targets")
    if [ -z "$uri" ]; then
      case "$suite" in
        *-security) uri=http://deb.debian.org/debian-security ;;
        *) uri=http://deb.debian.org/debian ;;
      esac
    fi
    entries+="Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: main"$'\n'
    entries+="Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"$'\n\n'
  done
  [ -n "$entries" ] || return 0
  eval "$(apt-config shell parts Dir::Etc::sourceparts/d)"
  echo "Adding Debian source entries in $parts/ordinor-debian-src.sources" >&2
  printf '%s' "$entries" >>"$parts/ordinor-debian-src.sources"
  apt-get update -qq >&2
}

# Downloads a source package (NAME or NAME=VERSION) into FOLDER; the indexes are fetched again once when
# apt does not know it yet (entries present, but never updated).
fetch_debian_source() { # folder, package
  local folder=$1 package=$2
  ensure_debian_sources
  if ! (cd "$folder" && apt-get source -qq --download-only "$package" >&2 2>/dev/null); then
    apt-get update -qq >&2
    (cd "$folder" && apt-get source -qq --download-only "$package" >&2)
  fi
}
