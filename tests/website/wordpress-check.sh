#!/usr/bin/env bash
# The example articles imported into a WordPress site's own tables, and read
# back through WordPress's own code:
#
#   wordpress-check.sh [VARNEL-CLI]      (or VARNEL_CLI=…)
#
# On a fresh database of the sandbox: WordPress installs itself
# (wp-install.php: wp_install(), the category 测试分类), varnel-cli imports
# the folder with the preset wordpress into wp_posts and
# wp_term_relationships, and wp-check.php finds every article once, whole,
# published in the category, with the counts WordPress shows. The import
# again with --key post_title stores nothing and leaves every count as it
# was. The database is dropped at the end (KEEP_WORK=1 keeps it).
# WEBSITE_CHECK_STRICT=1 fails on wp-check.php's warnings too (posts without
# dates, slugs or guids); WEBSITE_IMPORT_ARGS adds options to both imports.
#
# Needs php (php-cli, php-mysql), WordPress in /usr/share/wordpress (the
# Debian package wordpress), the mariadb client and python3, and the
# sandbox's settings in the environment (scripts/test). Outside CI a missing
# piece skips the check (status 77); in CI it fails it.
set -euo pipefail

# shellcheck source=website-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/website-lib.sh"

require_tools php mariadb python3
php -r 'exit(extension_loaded("mysqli") ? 0 : 1);' || skip_or_fail "PHP has no mysqli (scripts/setup installs php-mysql)"
[[ -f /usr/share/wordpress/wp-settings.php ]] ||
  skip_or_fail "WordPress is not installed in /usr/share/wordpress (scripts/setup installs the package wordpress)"
require_sandbox
require_cli "${1:-${VARNEL_CLI:-}}"

prefix=wp_
strict=()
[[ ${WEBSITE_CHECK_STRICT:-} == 1 ]] && strict=(--strict)
n=$(article_count)

make_database wordpress
# wp-install.php and wp-check.php read the connection from the environment.
export VARNEL_DB_NAME=$database VARNEL_TABLE_PREFIX=$prefix VARNEL_DB_SOCKET=

log "== WordPress installs itself"
installed=$(php "$here/wp-install.php") || fail "wp-install.php failed"
log "$installed"
category=$(sed -n 's/^term_taxonomy_id=\([0-9][0-9]*\)$/\1/p' <<<"$installed")
[[ -n $category ]] || fail "wp-install.php gave no term_taxonomy_id"

run_import first --preset wordpress --table-prefix "$prefix" --category "$category"
expect_summary first files="$n" stored="$n" failed=0 unknown=0 incomplete=0 exists=0

log "== WordPress reads the articles"
php "$here/wp-check.php" --category "$category" --manifest "$manifest" "${strict[@]}" ||
  fail "WordPress does not show the imported articles as their files hold them (above)"

# Every row the import writes or recounts.
counts() {
  sql "$database" -e "select concat_ws(' ', (select count(*) from ${prefix}posts), (select coalesce(max(ID), 0) from ${prefix}posts),
    (select count(*) from ${prefix}term_relationships), (select group_concat(count order by term_taxonomy_id) from ${prefix}term_taxonomy))"
}
before=$(counts)

run_import second --preset wordpress --table-prefix "$prefix" --category "$category" --key post_title
expect_summary second files="$n" stored=0 failed=0 unknown=0 exists="$n"
after=$(counts)
[[ $after == "$before" ]] ||
  fail "the import again changed the site: posts, highest ID, relationships, category counts were '$before', now '$after'"
log "ok    the import again added nothing: posts, highest ID, relationships, category counts '$after'"

log "== WordPress reads the articles after the import again"
php "$here/wp-check.php" --category "$category" --manifest "$manifest" "${strict[@]}" ||
  fail "after the import again WordPress does not show the articles as their files hold them (above)"

log "PASS"
