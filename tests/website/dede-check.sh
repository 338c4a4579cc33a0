#!/usr/bin/env bash
# Reads imported articles back as a DedeCMS site lists them and compares each
# with what its file holds:
#
#   dede-check.sh --database D --typeid N --manifest articles.json [--prefix dede_] [--strict]
#
# The list is DedeCMS's: the heads in archives of the category (typeid), not
# hidden (arcrank > -1), joined with their bodies in addonarticle on
# aid = id, newest first (sortrank). Every article of the manifest must be
# there once, with its title and its whole body byte for byte, and
# arctiny, archives and addonarticle must agree on each article's id and
# category. One line per check, "ok" or "FAIL"; "warn" for what the site
# shows wrong although the rows are there (no dates), which fails too with
# --strict. Exit 1 when a check failed, 2 for a mistake in the arguments.
#
# The connection comes from VARNEL_DB_HOST, VARNEL_DB_PORT (or
# VARNEL_DB_SOCKET), VARNEL_DB_USER and VARNEL_DB_PASSWORD, as
# scripts/mysql-sandbox env gives them. Needs the mariadb client and python3
# (it reads the manifest), and MariaDB: the queries name a temporary table
# twice, which MySQL refuses.
set -euo pipefail

database="" typeid="" manifest="" prefix=dede_ strict=false
usage() {
  echo "usage: $0 --database D --typeid N --manifest FILE [--prefix P] [--strict]" >&2
  exit 2
}
while (($#)); do
  case $1 in
    --database) database=${2-} ;;
    --typeid) typeid=${2-} ;;
    --manifest) manifest=${2-} ;;
    --prefix) prefix=${2-} ;;
    --strict) strict=true; shift; continue ;;
    *) usage ;;
  esac
  (($# >= 2)) || usage
  shift 2
done
[[ -n $database && $typeid =~ ^[0-9]+$ && -r $manifest ]] || usage
[[ $prefix =~ ^[A-Za-z0-9_]*$ ]] || { echo "$0: table prefix '$prefix' may hold only letters, digits and underscores" >&2; exit 2; }

connection=(--no-defaults -u "${VARNEL_DB_USER:-root}")
if [[ -n ${VARNEL_DB_SOCKET:-} ]]; then
  connection+=(--protocol=socket -S "$VARNEL_DB_SOCKET")
else
  connection+=(--protocol=tcp -h "${VARNEL_DB_HOST:-127.0.0.1}" -P "${VARNEL_DB_PORT:-3306}")
fi

# The expected articles as rows of a temporary table, the text in hex so that
# nothing in it needs quoting; then the checks, each a SELECT of report lines.
checks=$(python3 - "$manifest" "$prefix" "$typeid" <<'PY'
import json, sys
manifest, p, typeid = sys.argv[1], sys.argv[2], int(sys.argv[3])
articles = json.load(open(manifest, encoding='utf-8'))['articles']
def text(s):
    return "convert(x'%s' using utf8mb4)" % s.encode('utf-8').hex() if s else "''"
print("set names utf8mb4;")
print("create temporary table expected (n int primary key, file text, title text, body mediumtext) character set utf8mb4;")
for n, a in enumerate(articles):
    print("insert into expected values (%d, %s, %s, %s);" % (n, text(a['file']), text(a['title']), text(a['content'])))
print(f"""
create temporary table listed character set utf8mb4 as
  select arc.id, arc.title, addon.body, arc.typeid, arc.channel, arc.pubdate, arc.senddate, arc.sortrank
  from `{p}archives` arc join `{p}addonarticle` addon on addon.aid = arc.id
  where arc.typeid = {typeid} and arc.arcrank > -1 order by arc.sortrank desc;

select concat(if(count(*) = (select count(*) from expected), 'ok    ', 'FAIL  '),
  'the list of typeid {typeid} holds ', count(*), ' articles, expected ', (select count(*) from expected))
  from listed;

-- Each file: one article of its title, and its body whole.
select line from (
  select e.n, 1 as k, concat(if(count(l.id) = 1, 'ok    ', 'FAIL  '), e.file, ': ',
      if(count(l.id) = 1, concat('one article titled "', e.title, '" (id ', min(l.id), ')'),
        concat(count(l.id), ' articles titled "', e.title, '", expected 1'))) as line
    from expected e left join listed l on cast(l.title as binary) = cast(e.title as binary)
    group by e.n
  union all
  select e.n, 2, concat(if(cast(l.body as binary) = cast(e.body as binary), 'ok    ', 'FAIL  '), e.file, ': body ',
      if(cast(l.body as binary) = cast(e.body as binary), concat('as expected (', octet_length(e.body), ' bytes)'),
        concat('differs: ', coalesce(octet_length(l.body), 'NULL'), ' bytes (sha256 ',
          left(coalesce(sha2(l.body, 256), '-'), 12), '…), expected ', octet_length(e.body),
          ' (sha256 ', left(sha2(e.body, 256), 12), '…)')))
    from expected e join listed l on cast(l.title as binary) = cast(e.title as binary)
    where (select count(*) from listed l2 where cast(l2.title as binary) = cast(e.title as binary)) = 1
) checks order by n, k;
select concat('FAIL  an article no file stands for: id ', l.id, ' "', l.title, '"')
  from listed l where not exists (select 1 from expected e where cast(e.title as binary) = cast(l.title as binary));

-- The three tables agree: an archives row without its arctiny row (or with
-- another category) is missing from DedeCMS's pages, one without its body
-- is missing from the list.
select concat(if(count(*) = 0, 'ok    ', 'FAIL  '), 'articles of typeid {typeid} whose arctiny row is missing or differs ',
    '(typeid, arcrank, channel, sortrank, senddate): ', count(*), if(count(*) = 0, '', concat(', ids ', group_concat(arc.id order by arc.id))))
  from `{p}archives` arc left join `{p}arctiny` t on t.id = arc.id
  where arc.typeid = {typeid} and (t.id is null or t.typeid <> arc.typeid or t.arcrank <> arc.arcrank
    or t.channel <> arc.channel or t.sortrank <> arc.sortrank or t.senddate <> arc.senddate);
select concat(if(count(*) = 0, 'ok    ', 'FAIL  '), 'arctiny rows of typeid {typeid} without their archives row: ', count(*),
    if(count(*) = 0, '', concat(', ids ', group_concat(t.id order by t.id))))
  from `{p}arctiny` t left join `{p}archives` arc on arc.id = t.id where t.typeid = {typeid} and arc.id is null;
select concat(if(count(*) = 0, 'ok    ', 'FAIL  '), 'articles of typeid {typeid} without their addonarticle row ',
    'or with another typeid there: ', count(*), if(count(*) = 0, '', concat(', ids ', group_concat(arc.id order by arc.id))))
  from `{p}archives` arc left join `{p}addonarticle` addon on addon.aid = arc.id
  where arc.typeid = {typeid} and (addon.aid is null or addon.typeid <> arc.typeid);
select concat(if(count(*) = 0, 'ok    ', 'FAIL  '), 'listed articles not of the article model (channel 1), whose body ',
    'addonarticle holds: ', count(*)) from listed where channel <> 1;

-- What the site shows wrong although the rows are there.
select concat('warn  ', count(*), ' articles have no pubdate, senddate or sortrank (0): dated 1970-01-01 and listed last; ids ',
    group_concat(id order by id)) from listed where pubdate = 0 or senddate = 0 or sortrank = 0 having count(*) > 0;
""")
PY
)

echo "DedeCMS tables ${prefix}arctiny, ${prefix}archives, ${prefix}addonarticle of $database, typeid $typeid"
report=$(MYSQL_PWD=${VARNEL_DB_PASSWORD:-} mariadb "${connection[@]}" -N -B -r "$database" <<<"$checks") || {
  echo "$0: the queries on $database failed (above)" >&2
  exit 1
}
printf '%s\n' "$report"
failed=$(grep -c '^FAIL' <<<"$report" || true)
warned=$(grep -c '^warn' <<<"$report" || true)
if ((failed > 0)) || { $strict && ((warned > 0)); }; then
  echo "FAIL: $failed failed, $warned warnings"
  exit 1
fi
echo "PASS: 0 failed, $warned warnings"
