#!/bin/sh
# Builds a corpus of real INI files that other projects ship, for
# scripts/measure-corpus.sh: Debian's binary packages (apt-get download,
# dpkg-deb -x) and the source tarballs of others (apt-get source
# --download-only), of which only the files listed below are kept.
#
#   sh scripts/build-corpus.sh [FOLDER]        (default build/corpus)
#
# The files land in FOLDER/files/KIND/PACKAGE/PATH, KIND saying what sort of
# file it is (php, mysql, samba, odbc, desktop, python, inf, systemd, git,
# qt, editorconfig, games, other); nothing is written anywhere else. apt
# runs with its own lists and cache under FOLDER/apt (a deb-src line is
# needed for the source packages, and the system's apt set-up stays as it
# was), updated once: delete FOLDER/apt/lists to fetch them again. A package
# that cannot be had is reported and skipped. The files are the other
# projects' own: keep them out of the repository (build/ is ignored).
#
# Environment:
#   CORPUS_SUITE         the Debian release to take packages from (default bookworm)
#   CORPUS_PER_PACKAGE   at most this many files of one package and kind, spread
#                        evenly over its sorted paths (default 40)
set -eu

command -v apt-get >/dev/null 2>&1 && command -v dpkg-deb >/dev/null 2>&1 ||
    { echo "build-corpus: needs apt-get and dpkg-deb (Debian)" >&2; exit 2; }

folder=${1:-build/corpus}
suite=${CORPUS_SUITE:-bookworm}
per_package=${CORPUS_PER_PACKAGE:-40}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
apt_dir=$folder/apt
files=$folder/files
work=$folder/work

# What to take. "bin PACKAGE KIND:PATTERN..." keeps the files of a binary
# package whose path matches a pattern; "src PACKAGE [KIND:PATTERN...]" the
# files of a source package's tarballs ("default", or no pattern: the Python
# tools' settings, .editorconfig and git's files). A pattern is a shell
# pattern whose "*" matches "/" too, as find -path and tar --wildcards take
# it, matched against the whole path: "./etc/php/8.2/..." in a binary
# package, "NAME-VERSION/..." or "debian/..." in a tarball. A line that
# starts with blanks goes on the line before.
default_source_patterns='python:*/setup.cfg python:*/tox.ini python:*/pytest.ini python:*/.coveragerc
  python:*/.flake8 python:*/mypy.ini python:*/pylintrc python:*/.pylintrc python:*/.bumpversion.cfg
  python:*/.isort.cfg editorconfig:*/.editorconfig git:*/.gitmodules git:*debian/gbp.conf'
packages=$(cat <<'LIST'
# php.ini and the extensions' ini files
bin php8.2-common     php:*/php.ini-* php:*/mods-available/*.ini
bin php8.2-fpm        php:*/fpm/php-fpm.conf php:*/pool.d/*.conf
bin php8.2-opcache    php:*.ini
bin php8.2-mysql      php:*.ini
bin php8.2-xml        php:*.ini
bin php8.2-curl       php:*.ini
bin php8.2-mbstring   php:*.ini
bin php8.2-intl       php:*.ini
bin php8.2-gd         php:*.ini
bin php8.2-sqlite3    php:*.ini
bin php8.2-pgsql      php:*.ini
bin php8.2-apcu        php:*.ini
bin php8.2-redis       php:*.ini
bin php8.2-xdebug      php:*.ini
bin php8.2-imagick     php:*.ini
# my.cnf and MariaDB's test configurations
bin mysql-common        mysql:*/my.cnf* mysql:*.cnf
bin mariadb-common      mysql:*.cnf
bin mariadb-server      mysql:*.cnf
bin mariadb-client      mysql:*.cnf
bin mariadb-test-data   mysql:*.cnf
# smb.conf
bin samba-common        samba:*/smb.conf samba:*/smb.conf.default
src samba               samba:*/smb.conf samba:*/smb.conf.default samba:*/examples/*/smb.conf.*
                        samba:*/examples/*.conf samba:*/examples/*/*.conf default
# odbc.ini, odbcinst.ini
bin odbc-postgresql     odbc:*.ini* odbc:*.template
bin odbc-mariadb        odbc:*.ini*
bin libsqliteodbc       odbc:*.ini*
src unixodbc            odbc:*.ini odbc:*odbc*.ini*
src psqlodbc            odbc:*.ini odbc:*.ini.template
# .desktop entries and their kin
bin xfce4-settings      desktop:*.desktop
bin xfce4-panel         desktop:*.desktop
bin lxqt-config         desktop:*.desktop
bin mate-control-center desktop:*.desktop desktop:*.directory
bin gnome-control-center desktop:*.desktop
bin xdg-desktop-portal-gtk desktop:*.portal desktop:*.desktop
bin konsole             desktop:*.desktop qt:*.colorscheme qt:*.profile
bin evince              desktop:*.desktop desktop:*.thumbnailer
bin xterm               desktop:*.desktop
# Python projects' setup.cfg, tox.ini and tool settings
src python-attrs
src python-cffi
src python-cryptography
src python-django
src python-hypothesis
src mercurial           default git:*/contrib/*hgrc* git:*.rc
src python-click
src six
src pyflakes
src python-packaging
src pytest
src flake8
src python-certifi
src python-idna
src python-urllib3
src requests
src setuptools-scm
src tox
src python-mock
src python-dateutil
src jinja2
src markupsafe
src pyyaml
src python-pluggy
src python-iniconfig
src python-toml
src python-tomli
src python-coverage
src python-docutils
src pygments
src pylint
src astroid
src isort
src black
src python-filelock
src platformdirs
src distlib
src wheel
src python-pip
src python-build
src python-zipp
src python-importlib-metadata
src python-typing-extensions
src python-wrapt
src python-decorator
src python-psutil
src paramiko
src python-bcrypt
src pexpect
src ptyprocess
bin python3-alembic     python:*/alembic.ini*
# .inf files: Windows setup information and firmware build descriptions
src wine                inf:*.inf inf:*/wine.inf.in default
src edk2                inf:*.inf default
# systemd units and settings
src systemd             default systemd:*/units/*.service systemd:*/units/*.socket systemd:*/units/*.target
                        systemd:*/units/*.timer systemd:*/units/*.service.in systemd:*/network/*.network
                        systemd:*/test-network/conf/*.network systemd:*/test-network/conf/*.netdev
                        systemd:*/test-network/conf/*.link
bin systemd             systemd:*/systemd/system/*.service systemd:*/systemd/system/*.socket
                        systemd:*/systemd/system/*.target systemd:*/systemd/system/*.timer
                        systemd:*/systemd/system/*.mount systemd:*/systemd/system/*.path
                        systemd:*/etc/systemd/*.conf systemd:*/systemd/network/*.network
                        systemd:*/systemd/network/*.link
bin systemd-container   systemd:*/systemd/system/*.service systemd:*.network systemd:*.nspawn
bin systemd-timesyncd   systemd:*.service systemd:*/etc/systemd/*.conf
bin udisks2             systemd:*.service other:*/udisks2/*.conf
bin network-manager     systemd:*.service other:*/NetworkManager/*.conf other:*/conf.d/*.conf
bin openssh-server      systemd:*.service systemd:*.socket
bin cron                systemd:*.service
bin rsyslog             systemd:*.service
bin nginx-common        systemd:*.service
bin postgresql-common   systemd:*.service systemd:*.timer
bin avahi-daemon        systemd:*.service systemd:*.socket
bin dbus                other:*/dbus-1/*/*.service systemd:*.service systemd:*.socket
# git configs
bin git-buildpackage    git:*/gbp.conf
bin mercurial-common    git:*.rc git:*.hgrc
# Qt settings
bin qt5ct               qt:*/colors/*.conf
bin qt5-style-kvantum-themes qt:*.kvconfig
bin qtermwidget5-data   qt:*.colorscheme
bin pcmanfm-qt          qt:*/etc/xdg/*.conf qt:*.desktop
bin lxqt-session        qt:*/etc/xdg/*.conf qt:*.conf
bin lxqt-panel          qt:*.conf
# games' settings and data in INI form
bin dolphin-emu-data    games:*/GameSettings/*.ini games:*/Config/*.ini
bin mupen64plus-data    games:*.ini
bin freeciv-data        games:*.ruleset games:*.tilespec games:*.serv
bin openttd-data        games:*.obg games:*.obs games:*.obm games:*.ini
# other programs' settings in INI form, and the sources of a few programs
src php8.2              php:*/php.ini-* default
src glib2.0             desktop:*/tests/*.desktop other:*/tests/*.ini other:*/tests/*.keyfile default
src gnome-shell         desktop:*.desktop.in default
src network-manager     other:*.conf.in other:*/examples/*.conf default
src libvirt             default
src flatpak             default desktop:*.desktop
src fwupd               other:*.quirk default
src git                 default
src nodejs              default
src vim                 default
src neovim              default
src htop                default
src mpv                 default
src inkscape            default
src gtk+3.0             default desktop:*.desktop.in
bin mc-data             other:*/skins/*.ini other:*/mc.keymap* other:*/mc/*.ini
bin geany-common        other:*/filedefs/filetypes.*
bin fwupd               other:*.quirk other:*/fwupd/*.conf
bin adwaita-icon-theme  other:*/index.theme
bin hicolor-icon-theme  other:*/index.theme
bin lightdm             other:*/lightdm/*.conf
bin supervisor          other:*/supervisord.conf other:*.conf
bin pgbouncer           other:*.ini
LIST
)

rm -rf "$files" "$work"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$work"
cat >"$apt_dir/sources.list" <<EOF
deb http://deb.debian.org/debian $suite main
deb-src http://deb.debian.org/debian $suite main
EOF
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
EOF
export APT_CONFIG="$apt_dir/apt.conf"
if ! ls "$apt_dir/lists/"*_InRelease >/dev/null 2>&1; then
    apt-get update -q
fi

# Copies the files under tree that match the package's patterns to
# files/KIND/PACKAGE, at most per_package of each kind.
take() {
    package=$1 tree=$2 taken=
    shift 2
    for kind in $(for pattern in "$@"; do echo "${pattern%%:*}"; done | sort -u); do
        list=$work/list
        for pattern in "$@"; do
            [ "${pattern%%:*}" = "$kind" ] || continue
            (cd "$tree" && find . -type f -path "${pattern#*:}" -size -1025k)
        done | sed 's|^\./||' | LC_ALL=C sort -u >"$list"
        total=$(wc -l <"$list")
        [ "$total" -gt 0 ] || continue
        # Every n-th path, so that a package with hundreds of files gives a
        # spread of them and not the first folder's.
        step=$(( (total + per_package - 1) / per_package ))
        awk -v step="$step" '(NR - 1) % step == 0' "$list" >"$list.taken"
        while IFS= read -r path; do
            target=$files/$kind/$package/$path
            mkdir -p "$(dirname "$target")"
            cp "$tree/$path" "$target"
        done <"$list.taken"
        echo "  $package: $kind $(wc -l <"$list.taken") of $total"
        taken=yes
    done
    [ -n "$taken" ] || echo "  $package: nothing matched" >&2
}

echo "$packages" | awk '/^#/ || NF == 0 { next } /^[ \t]/ { line = line " " $0; next }
                         { if (line != "") print line; line = $0 } END { if (line != "") print line }' |
while read -r how package patterns; do
    tree=$work/tree
    rm -rf "$tree" "$work/download"
    mkdir -p "$tree" "$work/download"
    if [ "$how" = bin ]; then
        if ! (cd "$work/download" && apt-get download -q=2 "$package" >/dev/null 2>"$work/error"); then
            echo "  $package: skipped: $(tail -n 1 "$work/error")" >&2
            continue
        fi
        dpkg-deb -x "$work/download/"*.deb "$tree"
    else
        # "default", or no pattern, stands for the default patterns.
        patterns=$(set -f; for pattern in ${patterns:-default}; do
            if [ "$pattern" = default ]; then echo "$default_source_patterns"; else echo "$pattern"; fi
        done)
        if ! (cd "$work/download" && apt-get source -q=2 --download-only "$package" >/dev/null 2>"$work/error"); then
            echo "  $package: skipped: $(tail -n 1 "$work/error")" >&2
            continue
        fi
        # Only the members the patterns name: some tarballs are large. A
        # pattern that matches nothing makes tar complain, which is no fault.
        globs=$(set -f; for pattern in $patterns; do echo "${pattern#*:}"; done)
        for tarball in "$work/download/"*.tar.*; do
            (set -f; IFS='
'; tar -xf "$tarball" -C "$tree" --no-same-owner --no-same-permissions --wildcards $globs 2>/dev/null) || true
        done
        chmod -R u+rwX "$tree"
    fi
    # shellcheck disable=SC2086
    (set -f; take "$package" "$tree" $patterns)
done
rm -rf "$work"

echo "corpus: $(find "$files" -type f | wc -l) files in $files"
for kind_dir in "$files"/*/; do
    echo "  $(basename "$kind_dir"): $(find "$kind_dir" -type f | wc -l)"
done
