#!/bin/sh
# Runs php.php (see there) with PHP's command-line interpreter, no php.ini
# read: exit status 4 when PHP is not installed.
command -v php >/dev/null 2>&1 || { echo "php: needs php-cli" >&2; exit 4; }
exec php -n "$(dirname "$0")/php.php" "$@"
