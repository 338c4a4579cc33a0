#!/usr/bin/env bash
# The example articles imported into a DedeCMS site's own tables, and read
# back as DedeCMS lists them:
#
#   dedecms-check.sh [VARNEL-CLI]      (or VARNEL_CLI=…)
#
# On a fresh database of the sandbox with DedeCMS's article tables
# (dede-schema.sql), varnel-cli imports the folder with the preset dedecms:
# arctiny hands out each article's id, archives and addonarticle take their
# rows under it. dede-check.sh then finds every article once in the list of
# its category, with its title and whole body. The tables are InnoDB
# (DEDE_ENGINE=MyISAM makes them as DedeCMS does). The database is dropped at
# the end (KEEP_WORK=1 keeps it). WEBSITE_CHECK_STRICT=1 fails on dede-check.sh's
# warnings too (articles without dates); WEBSITE_IMPORT_ARGS adds options to
# the import.
#
# Needs the mariadb client and python3, and the sandbox's settings in the
# environment (scripts/test). Outside CI a missing piece skips the check
# (status 77); in CI it fails it.
set -euo pipefail

# shellcheck source=website-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/website-lib.sh"

require_tools mariadb python3
require_sandbox
require_cli "${1:-${VARNEL_CLI:-}}"

prefix=dede_
# A category id as a site has them; DedeCMS's own category table plays no part.
typeid=7
# DedeCMS makes MyISAM tables; the import into several tables needs InnoDB,
# which a site converts its tables to. DEDE_ENGINE=MyISAM tries them as
# DedeCMS makes them.
engine=${DEDE_ENGINE:-InnoDB}
[[ $engine =~ ^[A-Za-z]+$ ]] || fail "DEDE_ENGINE='$engine' is no storage engine's name"
strict=()
[[ ${WEBSITE_CHECK_STRICT:-} == 1 ]] && strict=(--strict)
n=$(article_count)

make_database dedecms
sed "s/@PREFIX@/$prefix/g; s/@ENGINE@/$engine/g" "$here/dede-schema.sql" | sql "$database" ||
  fail "cannot make DedeCMS's tables"
log "DedeCMS's tables made, engine $engine"

run_import first --preset dedecms --table-prefix "$prefix" --category "$typeid"
expect_summary first files="$n" stored="$n" failed=0 unknown=0 incomplete=0 exists=0

log "== DedeCMS's list of the category"
VARNEL_DB_SOCKET='' "$here/dede-check.sh" --database "$database" --prefix "$prefix" --typeid "$typeid" \
  --manifest "$manifest" "${strict[@]}" ||
  fail "DedeCMS does not list the imported articles as their files hold them (above)"

log "PASS"
