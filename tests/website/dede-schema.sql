-- The three tables of a DedeCMS site that hold its articles, as DedeCMS
-- makes them (columns, NOT NULL and defaults; ids widened to int unsigned).
-- @PREFIX@ stands for the site's table prefix (dede_ by default) and
-- @ENGINE@ for the storage engine; replace them before loading, e.g.
-- sed 's/@PREFIX@/dede_/g; s/@ENGINE@/InnoDB/g' dede-schema.sql | mariadb DB.
--
-- arctiny hands out the article id (auto_increment) and is what DedeCMS
-- lists and pages by; archives holds the article's head under that same id
-- (not auto_increment), addonarticle its body under aid = that id. Two
-- columns have no default, as in DedeCMS: arctiny.mid and archives.voteid;
-- in strict mode a row without them is refused.
-- DedeCMS makes MyISAM tables, which varnel-cli refuses for an article
-- stored in several tables (no transaction could keep its rows together); a
-- site converted with ALTER TABLE … ENGINE=InnoDB takes the import.
-- utf8mb4 here where DedeCMS's UTF-8 edition has utf8, so that the example
-- articles' characters beyond the BMP fit.

CREATE TABLE `@PREFIX@arctiny` (
  `id` int unsigned NOT NULL AUTO_INCREMENT,
  `typeid` smallint unsigned NOT NULL DEFAULT 0,
  `typeid2` varchar(90) NOT NULL DEFAULT '0',
  `arcrank` smallint NOT NULL DEFAULT 0,
  `channel` smallint NOT NULL DEFAULT 1,
  `senddate` int unsigned NOT NULL DEFAULT 0,
  `sortrank` int unsigned NOT NULL DEFAULT 0,
  `mid` mediumint unsigned NOT NULL,
  PRIMARY KEY (`id`),
  KEY `sortrank` (`sortrank`)
) ENGINE=@ENGINE@ DEFAULT CHARSET=utf8mb4;

CREATE TABLE `@PREFIX@archives` (
  `id` int unsigned NOT NULL DEFAULT 0,
  `typeid` smallint unsigned NOT NULL DEFAULT 0,
  `typeid2` varchar(90) NOT NULL DEFAULT '0',
  `sortrank` int unsigned NOT NULL DEFAULT 0,
  `flag` set('c','h','p','f','s','j','a','b') DEFAULT NULL,
  `ismake` smallint NOT NULL DEFAULT 0,
  `channel` smallint NOT NULL DEFAULT 1,
  `arcrank` smallint NOT NULL DEFAULT 0,
  `click` mediumint unsigned NOT NULL DEFAULT 0,
  `money` smallint NOT NULL DEFAULT 0,
  `title` char(60) NOT NULL DEFAULT '',
  `shorttitle` char(36) NOT NULL DEFAULT '',
  `color` char(7) NOT NULL DEFAULT '',
  `writer` char(20) NOT NULL DEFAULT '',
  `source` char(30) NOT NULL DEFAULT '',
  `litpic` char(100) NOT NULL DEFAULT '',
  `pubdate` int unsigned NOT NULL DEFAULT 0,
  `senddate` int unsigned NOT NULL DEFAULT 0,
  `mid` mediumint unsigned NOT NULL DEFAULT 0,
  `keywords` char(30) NOT NULL DEFAULT '',
  `lastpost` int unsigned NOT NULL DEFAULT 0,
  `scores` mediumint NOT NULL DEFAULT 0,
  `goodpost` mediumint unsigned NOT NULL DEFAULT 0,
  `badpost` mediumint unsigned NOT NULL DEFAULT 0,
  `voteid` mediumint NOT NULL,
  `notpost` tinyint unsigned NOT NULL DEFAULT 0,
  `description` varchar(255) NOT NULL DEFAULT '',
  `filename` varchar(40) NOT NULL DEFAULT '',
  `dutyadmin` mediumint unsigned NOT NULL DEFAULT 0,
  `tackid` int NOT NULL DEFAULT 0,
  `mtype` mediumint unsigned NOT NULL DEFAULT 0,
  `weight` int NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `sortrank` (`sortrank`),
  KEY `mainindex` (`arcrank`, `typeid`, `channel`, `flag`, `mid`),
  KEY `lastpost` (`lastpost`, `scores`, `goodpost`, `badpost`, `notpost`)
) ENGINE=@ENGINE@ DEFAULT CHARSET=utf8mb4;

CREATE TABLE `@PREFIX@addonarticle` (
  `aid` int unsigned NOT NULL DEFAULT 0,
  `typeid` smallint unsigned NOT NULL DEFAULT 0,
  `body` mediumtext,
  `redirecturl` varchar(255) NOT NULL DEFAULT '',
  `templet` varchar(30) NOT NULL DEFAULT '',
  `userip` char(15) NOT NULL DEFAULT '',
  PRIMARY KEY (`aid`),
  KEY `typeid` (`typeid`)
) ENGINE=@ENGINE@ DEFAULT CHARSET=utf8mb4;
