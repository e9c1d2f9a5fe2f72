# shellcheck shell=sh
# Sourced by the cross builds (web.sh, windows.sh): fetches the upstream
# sources of Debian source packages through a private apt configuration in
# $deps_out/apt (the machine's apt sources are left alone) and unpacks them
# into $deps/src. Needs debian_archive.sh sourced first, and sets:
#   deps_out  the build folder (build-web, build-windows)
#   deps      where the sources and libraries go ($deps_out/deps)
#   deps_tool the script's name, for its messages
# What is verified: `apt-get update` checks the archive's InRelease
# signature against the Debian archive keyring (signed-by) and the Sources
# index against the hashes it lists; each file is fetched checking the
# SHA256 that index gives (checked here again, with the size).

: "${deps_out:?}" "${deps:?}" "${deps_tool:?}"
deps_apt_dir=$deps_out/apt
private_apt()
{
    apt-get -q -o Dir::Etc::SourceList="$deps_apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$deps_apt_dir/sources.list.d" \
        -o Dir::State="$deps_apt_dir/state" -o Dir::Cache="$deps_apt_dir/cache" \
        -o Dir::State::status=/var/lib/dpkg/status -o APT::Sandbox::User="$(id -un)" "$@"
}

# The archive the machine already uses, for the release it runs.
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(debian_archive)
mkdir -p "$deps_apt_dir/sources.list.d" "$deps_apt_dir/state/lists/partial" \
         "$deps_apt_dir/cache/archives/partial" "$deps/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename main" \
    > "$deps_apt_dir/sources.list.new"
# Indexes are fetched again only when missing or for another archive.
if ! cmp -s "$deps_apt_dir/sources.list.new" "$deps_apt_dir/sources.list" ||
   ! ls "$deps_apt_dir/state/lists/"*Sources* >/dev/null 2>&1; then
    mv "$deps_apt_dir/sources.list.new" "$deps_apt_dir/sources.list"
    private_apt update >/dev/null
else
    rm "$deps_apt_dir/sources.list.new"
fi

# Downloads the .dsc and the upstream tarball of a source package, each
# checked against the SHA256 the signed Sources index lists for it. (The
# Debian packaging tarball is not needed: only the upstream sources are
# built.) Prints the upstream tarball's path.
fetch_source()
{
    private_apt source --print-uris "$1" 2>/dev/null | grep "^'" |
    while read -r uri file size hash; do
        case $file in *.debian.tar.*|*.diff.gz) continue ;; esac
        uri=$(echo "$uri" | tr -d "'")
        sum=${hash#SHA256:}
        [ "$sum" != "$hash" ] || { echo "$deps_tool: no SHA256 for $file" >&2; exit 1; }
        target=$deps/src/$file
        if ! echo "$sum  $target" | sha256sum -c --status 2>/dev/null; then
            rm -f "$target"
            /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" \
                download-file "$uri" "$target" "$hash" >/dev/null || exit 1
            # apt-helper checks the hash too; this says so where it can be read.
            echo "$sum  $target" | sha256sum -c --status || {
                echo "$deps_tool: $file does not match the archive's SHA256" >&2; exit 1; }
            [ "$(stat -c %s "$target")" = "$size" ] || {
                echo "$deps_tool: $file does not have the archive's size" >&2; exit 1; }
        fi
        case $file in *.orig.tar.*) echo "$target" ;; esac
    done
}

# Prints the upstream tarball of source package $1, or says which archive
# did not give it.
source_tarball()
{
    tarball=$(fetch_source "$1") && [ -f "$tarball" ] || {
        echo "$deps_tool: cannot fetch the $1 sources for $codename from $mirror" >&2; exit 1; }
    echo "$tarball"
}

# Unpacks a tarball into $deps/src/NAME (anew when the tarball changed).
unpack()
{
    dir=$deps/src/$2
    if [ "$(cat "$dir.from" 2>/dev/null)" != "$(basename "$1")" ]; then
        rm -rf "$dir" "$dir.tmp"
        mkdir -p "$dir.tmp"
        tar -xf "$1" -C "$dir.tmp" --strip-components=1
        mv "$dir.tmp" "$dir"
        basename "$1" > "$dir.from"
    fi
}
