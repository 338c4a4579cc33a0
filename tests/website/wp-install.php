<?php
/*
 * Installs a WordPress site into an empty database with WordPress's own
 * wp_install() and makes the category the articles go into:
 *
 *   php wp-install.php [--database D] [--prefix wp_] [connection options...]
 *
 * (the options and their variables: wp-bootstrap.php). Prints on stdout
 *
 *   term_taxonomy_id=N
 *   term_id=M
 *
 * for the category 测试分类; N is what wp_term_relationships names it by.
 * The site is left as an administrator finds it after installing, less the
 * sample post "Hello world!", so that its published posts are the imported
 * ones alone; its time zone is Asia/Shanghai, and permalinks are WordPress's
 * first choice, /%year%/%monthnum%/%day%/%postname%/.
 */
require __DIR__ . '/wp-bootstrap.php';

$options = website_options(array('host', 'port', 'socket', 'user', 'password', 'database', 'prefix', 'wordpress'));
website_configure($options, true);
require ABSPATH . 'wp-settings.php';
website_loaded();

// Pluggable: the mail to the new administrator is not sent.
function wp_new_blog_notification($blog_title, $blog_url, $user_id, $password)
{
}
require_once ABSPATH . 'wp-admin/includes/upgrade.php';

if (is_blog_installed()) {
    website_fail('the database ' . DB_NAME . " already holds a WordPress site with the prefix {$wpdb->prefix}");
}
$result = wp_install('网站导入检查', 'admin', 'admin@website-check.test', 0, '', wp_generate_password(16, false));
if (!is_blog_installed()) {
    website_fail('wp_install() made no site: ' . ($wpdb->last_error !== '' ? $wpdb->last_error : 'no reason given'));
}

// The sample post would count among the published posts.
foreach (get_posts(array('numberposts' => -1, 'post_status' => 'any', 'post_type' => 'post')) as $post) {
    if (!wp_delete_post($post->ID, true)) {
        website_fail("cannot delete the sample post {$post->ID}");
    }
}

// A site that has lived a while hands out term ids that no longer equal
// their term_taxonomy ids; so does this one, so that a relationship written
// with the term id instead of the term_taxonomy id points at nothing.
if ($wpdb->query("ALTER TABLE {$wpdb->terms} AUTO_INCREMENT = 100") === false) {
    website_fail("cannot move {$wpdb->terms}'s ids on: {$wpdb->last_error}");
}

$term = wp_insert_term('测试分类', 'category', array('description' => '导入的文章'));
if (is_wp_error($term)) {
    website_fail('wp_insert_term: ' . $term->get_error_message());
}

// A Chinese site's clock: post_date is in this zone, post_date_gmt in UTC.
update_option('timezone_string', 'Asia/Shanghai');
update_option('gmt_offset', '');

// What wp_install() would have set had it been able to ask a web server
// whether pretty permalinks work; the rules are stored without writing
// .htaccess.
$wp_rewrite->set_permalink_structure('/%year%/%monthnum%/%day%/%postname%/');
flush_rewrite_rules(false);

echo 'term_taxonomy_id=' . $term['term_taxonomy_id'] . "\n";
echo 'term_id=' . $term['term_id'] . "\n";
website_done();
