<?php
/*
 * Reads imported articles back through WordPress's own API and compares them
 * with what their files hold:
 *
 *   php wp-check.php --category TERM_TAXONOMY_ID --manifest articles.json [--strict]
 *                    [--database D] [--prefix wp_] [connection options...]
 *
 * (connection options and their variables: wp-bootstrap.php). The manifest
 * is JSON, {"articles": [{"file": …, "title": …, "content": …}, …]}, UTF-8:
 * the title a post must have and the exact text it must hold.
 *
 * One line per check, "ok" or "FAIL"; "warn" for what WordPress shows wrong
 * on the site although the rows are there (a post without a date, a slug or
 * a guid), which fails too with --strict. Exit 1 when a check failed, 2 for
 * a mistake in the arguments or the manifest.
 */
require __DIR__ . '/wp-bootstrap.php';

$options = website_options(array('host', 'port', 'socket', 'user', 'password', 'database', 'prefix', 'wordpress',
    'category', 'manifest'), array('strict'));
$strict = $options['strict'];
if ($options['category'] === null || !ctype_digit($options['category'])) {
    website_fail('--category needs the term_taxonomy_id of the category', 2);
}
$ttid = (int) $options['category'];
$expected = website_read_manifest($options['manifest']);

website_configure($options, false);
require ABSPATH . 'wp-settings.php';
website_loaded();

$failures = 0;
$warnings = 0;
function report($ok, $what)
{
    global $failures;
    echo ($ok ? 'ok    ' : 'FAIL  ') . $what . "\n";
    if (!$ok) {
        $failures++;
    }
    return $ok;
}
function warn($what)
{
    global $warnings;
    echo 'warn  ' . $what . "\n";
    $warnings++;
}

$n = count($expected);
echo "WordPress " . get_bloginfo('version') . ", database " . DB_NAME . ", prefix {$wpdb->prefix}, $n articles expected\n";

$term = get_term_by('term_taxonomy_id', $ttid, 'category');
if (!report($term instanceof WP_Term, "the category of term_taxonomy_id $ttid exists")) {
    website_done(1);
}
echo "      category {$term->name}: term_id {$term->term_id}, term_taxonomy_id {$term->term_taxonomy_id}\n";

$posts = get_posts(array(
    'numberposts' => -1,
    'category' => $term->term_id,
    'post_status' => 'publish',
    'orderby' => 'ID',
    'order' => 'ASC',
));
report(count($posts) === $n, "get_posts() finds " . count($posts) . " published posts in {$term->name}, expected $n");

$byTitle = array();
foreach ($posts as $post) {
    $byTitle[$post->post_title][] = $post;
}
$matched = array();
foreach ($expected as $article) {
    $found = $byTitle[$article['title']] ?? array();
    $label = "{$article['file']}: ";
    if (!report(count($found) === 1, $label . (count($found) === 1
        ? "one post titled \"{$article['title']}\" (ID {$found[0]->ID})"
        : count($found) . " posts titled \"{$article['title']}\", expected 1"))) {
        continue;
    }
    $post = $found[0];
    $matched[$post->ID] = true;
    report($post->post_content === $article['content'], $label . 'content '
        . website_compare($post->post_content, $article['content']));
    report($post->post_type === 'post', $label . "post_type {$post->post_type}");
    $categories = wp_get_post_categories($post->ID);
    report($categories === array($term->term_id), $label . 'categories: '
        . implode(', ', array_map(function ($id) {
            return get_cat_name($id) . " ($id)";
        }, $categories)));
}
$expectedTitles = array_column($expected, 'title', 'title');
foreach ($posts as $post) {
    if (!isset($expectedTitles[$post->post_title])) {
        report(false, "a post no file stands for: ID {$post->ID} \"{$post->post_title}\"");
    }
}

$counts = wp_count_posts('post');
report((int) $counts->publish === $n, "wp_count_posts()->publish is {$counts->publish}, expected $n");
clean_term_cache($term->term_id, 'category');
$fresh = get_term($term->term_id, 'category');
report((int) $fresh->count === $n, "get_term()->count of {$term->name} is {$fresh->count}, expected $n");

// Every category's stored count as WordPress's own recount would make it:
// published posts of the types the taxonomy is for (_update_post_term_count).
foreach (get_terms(array('taxonomy' => 'category', 'hide_empty' => false)) as $category) {
    $query = new WP_Query(array(
        'post_type' => get_taxonomy('category')->object_type,
        'post_status' => 'publish',
        'posts_per_page' => 1,
        'fields' => 'ids',
        'no_found_rows' => false,
        'tax_query' => array(array('taxonomy' => 'category', 'terms' => $category->term_id,
            'include_children' => false)),
    ));
    report((int) $category->count === (int) $query->found_posts, "category {$category->name} "
        . "(term_taxonomy_id {$category->term_taxonomy_id}): count {$category->count}, "
        . "published posts in it {$query->found_posts}");
}

website_quirks($posts);

$verdict = $failures > 0 || ($strict && $warnings > 0);
echo ($verdict ? 'FAIL' : 'PASS') . ": $failures failed, $warnings warnings\n";
website_done($verdict ? 1 : 0);

/*
 * What the site shows wrong although get_posts() finds the rows: WordPress
 * fills these itself in wp_insert_post(), an import by SQL must too.
 */
function website_quirks(array $posts)
{
    $zeroDate = $zeroGmt = $offZone = $noName = $noGuid = $noAuthor = $lost = array();
    $zero = '0000-00-00 00:00:00';
    foreach ($posts as $post) {
        $id = $post->ID;
        if ($post->post_date === $zero || $post->post_modified === $zero) {
            $zeroDate[] = $id;
        }
        if ($post->post_date_gmt === $zero || $post->post_modified_gmt === $zero) {
            $zeroGmt[] = $id;
        }
        if ($post->post_date !== $zero && $post->post_date_gmt !== $zero
            && get_gmt_from_date($post->post_date) !== $post->post_date_gmt) {
            $offZone[] = $id;
        }
        if ($post->post_name === '') {
            $noName[] = $id;
        }
        if ($post->guid === '') {
            $noGuid[] = $id;
        }
        if (!get_userdata($post->post_author)) {
            $noAuthor[] = $id;
        }
        if (url_to_postid(get_permalink($post)) !== $id) {
            $lost[] = $id;
        }
    }
    $ids = function ($list) {
        return 'IDs ' . implode(', ', array_slice($list, 0, 10)) . (count($list) > 10 ? ', …' : '');
    };
    $zeroDate && warn(count($zeroDate) . ' posts have no post_date or post_modified (0000-00-00 00:00:00): '
        . 'shown without a date and listed last; ' . $ids($zeroDate));
    $zeroGmt && warn(count($zeroGmt) . ' posts have no post_date_gmt or post_modified_gmt: feeds and the REST API '
        . 'give no date; ' . $ids($zeroGmt));
    if ($offZone) {
        $first = get_post($offZone[0]);
        warn(count($offZone) . ' posts have a post_date_gmt that is not their post_date in UTC (the site\'s time zone is '
            . wp_timezone_string() . "): e.g. ID {$first->ID}, post_date {$first->post_date}, post_date_gmt "
            . "{$first->post_date_gmt}; " . $ids($offZone));
    }
    $noName && warn(count($noName) . ' posts have no post_name (slug), which pretty permalinks are made of; ' . $ids($noName));
    $noGuid && warn(count($noGuid) . ' posts have no guid: feed readers cannot tell them apart; ' . $ids($noGuid));
    $noAuthor && warn(count($noAuthor) . ' posts have a post_author who is no user of the site; ' . $ids($noAuthor));
    if ($lost) {
        warn(count($lost) . ' posts cannot be reached by their permalink (' . get_option('permalink_structure')
            . '); e.g. ' . get_permalink($lost[0]) . ' for ID ' . $lost[0] . '; ' . $ids($lost));
    } elseif ($posts) {
        report(true, 'every post is reached by its permalink (' . get_option('permalink_structure') . ')');
    }
}

function website_read_manifest($path)
{
    if ($path === null) {
        website_fail('--manifest needs the JSON file of the expected articles', 2);
    }
    $text = @file_get_contents($path);
    if ($text === false) {
        website_fail("cannot read $path", 2);
    }
    $json = json_decode($text, true);
    if (!is_array($json) || !isset($json['articles']) || !is_array($json['articles']) || !$json['articles']) {
        website_fail("$path: no list \"articles\"", 2);
    }
    $titles = array();
    foreach ($json['articles'] as $i => $article) {
        foreach (array('file', 'title', 'content') as $field) {
            if (!isset($article[$field]) || !is_string($article[$field])) {
                website_fail("$path: article $i has no text \"$field\"", 2);
            }
        }
        if (isset($titles[$article['title']])) {
            website_fail("$path: the title \"{$article['title']}\" comes twice", 2);
        }
        $titles[$article['title']] = true;
    }
    return $json['articles'];
}

// "as expected (N bytes)", or where the two first differ.
function website_compare($got, $want)
{
    if ($got === $want) {
        return 'as expected (' . strlen($want) . ' bytes)';
    }
    $at = 0;
    $max = min(strlen($got), strlen($want));
    while ($at < $max && $got[$at] === $want[$at]) {
        $at++;
    }
    $show = function ($s) use ($at) {
        return json_encode(website_cut($s, max(0, $at - 12), 40), JSON_UNESCAPED_UNICODE | JSON_INVALID_UTF8_SUBSTITUTE);
    };
    return sprintf('differs from byte %d on: %d bytes (sha256 %s…), expected %d (sha256 %s…); there %s, expected %s',
        $at, strlen($got), substr(hash('sha256', $got), 0, 12), strlen($want), substr(hash('sha256', $want), 0, 12),
        $show($got), $show($want));
}

// A piece of UTF-8 text by bytes, widened to whole characters.
function website_cut($s, $start, $length)
{
    while ($start > 0 && (ord($s[$start]) & 0xC0) === 0x80) {
        $start--;
    }
    $end = min(strlen($s), $start + $length);
    while ($end < strlen($s) && (ord($s[$end]) & 0xC0) === 0x80) {
        $end++;
    }
    return substr($s, $start, $end - $start);
}
