# shellcheck shell=sh
# Sourced by the scripts in this folder: debian_archive prints the address of
# the Debian archive this machine installs from (the first apt source whose
# address ends in /debian, so not the security archive), read from the
# sources files themselves, so it works before any `apt-get update`.
# VEXHOLD_DEBIAN_MIRROR names another.
debian_archive()
{
    if [ -n "${VEXHOLD_DEBIAN_MIRROR:-}" ]; then echo "$VEXHOLD_DEBIAN_MIRROR"; return; fi
    {
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs:[[:space:]]*//p' | tr ' ' '\n'
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }'
    } | grep -m 1 -E '^(https?|file)://.*/debian/?$' || echo http://deb.debian.org/debian
}
