# What wordpress-check.sh and dedecms-check.sh share: the tools they need,
# a database of their own on the sandbox, and varnel-cli runs on it.
# shellcheck shell=bash

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
articles=$here/articles
manifest=$here/articles.json
# The example articles; articles.json lies beside the folder, not in it.
types='*.txt|*.html|*.htm'

log() { printf '%s\n' "$*"; }
fail() {
  log "FAIL: $*"
  exit 1
}
# Outside CI a missing tool skips the check (status 77); in CI it fails it.
skip_or_fail() {
  if [[ ${CI:-} == true ]]; then
    fail "$1"
  fi
  log "SKIP: $1"
  exit 77
}

# require_tools TOOL...: each on the PATH, else skip (or fail in CI).
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip_or_fail "$tool is not installed (scripts/setup installs it)"
  done
}

require_sandbox() {
  [[ -n ${VARNEL_DB_HOST:-} && -n ${VARNEL_DB_PORT:-} ]] ||
    skip_or_fail "no sandbox database settings (VARNEL_DB_*); run through scripts/test"
}

# require_cli PROGRAM: a varnel-cli that imports into a website's tables.
require_cli() {
  cli=$1
  [[ -n $cli && -x $cli ]] || fail "no varnel-cli to run: give its path as the first argument or in VARNEL_CLI"
  # Read whole first: grep -q would stop reading early, and pipefail would
  # take the program's broken pipe for a missing option.
  local help
  help=$("$cli" --help 2>&1) || fail "$cli --help failed: $help"
  grep -q -e '--preset' <<<"$help" ||
    fail "$cli takes no --preset: this varnel-cli cannot import into a website's own tables"
}

# The client as the sandbox's user, on the check's database unless told otherwise.
sql() {
  MYSQL_PWD=$VARNEL_DB_PASSWORD mariadb --no-defaults --protocol=tcp -h "$VARNEL_DB_HOST" -P "$VARNEL_DB_PORT" \
    -u "${VARNEL_DB_USER:-root}" --default-character-set=utf8mb4 -N -B "$@"
}

# make_database NAME: a fresh database named as the test databases are
# ("vt" pid "_" …), so that the suite's first database test drops it when
# this process was killed before its own cleanup; a folder for the runs.
# KEEP_WORK=1 keeps both.
make_database() {
  database="vt$$_1_$1"
  work=$(mktemp -d)
  trap cleanup EXIT
  sql -e "drop database if exists \`$database\`; create database \`$database\` character set utf8mb4" ||
    fail "cannot make the database $database"
  log "database $database, work folder $work"
}
cleanup() {
  if [[ -n ${KEEP_WORK:-} ]]; then
    log "kept the database $database and $work"
    return
  fi
  sql -e "drop database if exists \`$database\`" || log "could not drop the database $database"
  rm -rf "$work"
}

# run_import NAME OPTION...: varnel-cli import of the example articles into the
# check's database, with the report in $work/NAME.jsonl; exit 0 or a failure.
# Nothing of this machine's settings plays a part: an empty configuration
# (the section 主界面 alone, GBK, as the window writes it), a settings folder
# of its own, no client option files. The password goes in the environment.
# WEBSITE_IMPORT_ARGS adds options to every run (split at blanks).
run_import() {
  local name=$1 status=0
  shift
  local config=$work/empty.ini
  # "[主界面]" in GBK.
  [[ -e $config ]] || printf '[\xd6\xf7\xbd\xe7\xc3\xe6]\r\n' >"$config"
  local extra=()
  read -r -a extra <<<"${WEBSITE_IMPORT_ARGS:-}"
  local command=("$cli" import --config "$config" --no-defaults --server "$VARNEL_DB_HOST:$VARNEL_DB_PORT"
    --user "${VARNEL_DB_USER:-root}" --database "$database" --folder "$articles" --types "$types"
    --report "$work/$name.jsonl" --quiet "$@" "${extra[@]}")
  log "== $name import: varnel-cli$(printf ' %q' "${command[@]:1}")"
  mkdir -p "$work/xdg"
  XDG_CONFIG_HOME=$work/xdg MYSQL_PWD=$VARNEL_DB_PASSWORD "${command[@]}" || status=$?
  ((status == 0)) || fail "the $name import ended with exit status $status"
}

# summary NAME FIELD: a count of the summary line of $work/NAME.jsonl.
summary() {
  python3 - "$work/$1.jsonl" "$2" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8') if l.strip()]
s = [l for l in lines if l.get('summary')]
print(s[-1].get(sys.argv[2], '') if s else '')
PY
}

# expect_summary NAME FIELD=VALUE...: the report's summary says so.
expect_summary() {
  local name=$1 pair got
  shift
  for pair in "$@"; do
    got=$(summary "$name" "${pair%%=*}")
    [[ $got == "${pair#*=}" ]] || fail "the $name import's report says ${pair%%=*} $got, expected ${pair#*=}"
    log "ok    the $name import's report: ${pair%%=*} $got"
  done
}

article_count() {
  python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1], encoding="utf-8"))["articles"]))' "$manifest"
}
