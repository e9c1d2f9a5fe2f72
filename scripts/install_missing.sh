# Sourced by the scripts in this folder: install_missing PACKAGE... installs
# those of the Debian packages that are not installed yet (with sudo unless
# root), waiting for another apt run to finish.
install_missing()
{
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
    done
    [ -n "$missing" ] || return 0
    echo "Installing:$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    # sudo drops variables set before it, so env carries this one through.
    # $missing is a list of package names: split on purpose.
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        -o DPkg::Lock::Timeout=900 $missing >/dev/null
}
