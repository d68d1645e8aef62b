#!/bin/sh
# Compares what the tamsel tool reads under each dialect with what each INI
# family's own reader reads, over a corpus of scripts/build-corpus.sh or a
# folder of family folders (tests/dialects):
#
#   sh scripts/compare-dialects.sh [--before] [--details FILE] [--jobs N]
#                                  [--families A,B] [--require-equal] CORPUS TAMSEL [ARG...]
#
# e.g. sh scripts/build-corpus.sh build/corpus &&
#      sh scripts/compare-dialects.sh --details build/dialects.tsv build/corpus build/linux-release/bin/tamsel
#
# Prints, per family, the files, the files the reader refuses, those tamsel
# refuses that the reader opens, the values compared and how many are equal.
# --before (or TAMSEL_DIALECTS_BEFORE=1) runs the tool without --dialect,
# as it reads today. The readers are installed by
# "sh scripts/install-dependencies.sh dialects". The work is done by
# compare-dialects.py, whose header says more.
set -eu
command -v python3 >/dev/null 2>&1 || { echo "compare-dialects: needs python3" >&2; exit 2; }
exec python3 "$(dirname "$0")/compare-dialects.py" "$@"
