-- Sample enterprise of the template database: what a new user sees on first
-- start until first-run initialisation empties it ("新建空白数据库").
-- Departments, two years of monthly registrations, plans for 2026, equipment,
-- spare parts, maintenance records and meters. Every figure follows the rules
-- the dialogs apply when they write the same rows: path codes are the parent's
-- code and a two-digit order, line cost = round(quantity x price / 10000, 4),
-- standard coal = round(quantity x factor, 4), header totals are the sums of
-- the lines, period texts read 2025年03月.

-- Departments ---------------------------------------------------------------
INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex, zycp, zycpdw) VALUES
 (1, '华源机械制造有限公司', 0, 0, 1, '01', '', ''),
 (2, '生产部', 1, 1, 1, '0101', '', ''),
 (3, '动力部', 1, 1, 2, '0102', '', ''),
 (4, '行政部', 1, 1, 3, '0103', '', ''),
 (5, '机加工车间', 2, 2, 1, '010101', '齿轮箱', '台'),
 (6, '装配车间', 2, 2, 2, '010102', '减速机', '台'),
 (7, '铸造车间', 2, 2, 3, '010103', '铸件', '吨'),
 (8, '锅炉房', 3, 2, 1, '010201', '蒸汽', '吨'),
 (9, '空压站', 3, 2, 2, '010202', '压缩空气', '万立方米');

-- Monthly registrations 2025-01 .. 2026-11 ----------------------------------
-- Registering departments: monthly product output and output value per unit
-- of product (万元).
CREATE TEMP TABLE s_dept (dwid INTEGER PRIMARY KEY, output REAL, value REAL);
INSERT INTO s_dept VALUES (4, 0, 0), (5, 420, 1.2), (6, 310, 0.8), (7, 680, 0.55), (8, 2600, 0), (9, 95, 0);

-- Typical monthly quantity of each energy type (ids of tb_nylx) per department.
CREATE TEMP TABLE s_base (dwid INTEGER, nyid INTEGER, q REAL);
INSERT INTO s_base VALUES
 (4,1,24000),(4,2,1500),(4,3,0),(4,4,0.8),(4,5,1.6),(4,6,2200),(4,7,120),(4,8,0),
 (5,1,185000),(5,2,1200),(5,3,0),(5,4,0),(5,5,0),(5,6,0),(5,7,260),(5,8,0),
 (6,1,96000),(6,2,650),(6,3,0),(6,4,0.5),(6,5,0),(6,6,1800),(6,7,180),(6,8,0.6),
 (7,1,420000),(7,2,2600),(7,3,95),(7,4,2.4),(7,5,0),(7,6,36000),(7,7,0),(7,8,0),
 (8,1,38000),(8,2,5200),(8,3,360),(8,4,0),(8,5,0),(8,6,52000),(8,7,0),(8,8,0),
 (9,1,156000),(9,2,900),(9,3,0),(9,4,0),(9,5,0),(9,6,0),(9,7,0),(9,8,0);

CREATE TEMP TABLE s_month AS
 WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 22)
 SELECT 2025 + i / 12 AS y, i % 12 + 1 AS m FROM n;

-- Headers, month by month as they would have been entered.
INSERT INTO tb_nhdjb (timeType, timey, timem, timeDesc, dwid, dwName, zycp1, zycpcl1, zycpdw1, zcz, zjz, note)
SELECT 0, y, m, printf('%d年%02d月', y, m), dwid, Name, zycp, output, zycpdw, 0, 0, ''
FROM (
  SELECT mo.y, mo.m, s.dwid, d.Name, d.zycp, d.zycpdw, s.value,
         round(s.output
               * (CASE WHEN mo.m = 2 THEN 0.8 ELSE 1 END)
               * (CASE WHEN s.dwid = 8 AND mo.m IN (1, 2, 12) THEN 1.3 ELSE 1 END)
               * (1 + ((mo.y * 131 + mo.m * 29 + s.dwid * 13) % 15 - 7) / 100.0)
               * (CASE WHEN mo.y = 2026 THEN 1.05 ELSE 1 END), 0) AS output
  FROM s_month mo CROSS JOIN s_dept s JOIN tb_dwTree d ON d.ID = s.dwid
)
ORDER BY y, m, dwid;

-- One line per energy type, in the order of tb_nylx.
INSERT INTO tb_nhtz (djbid, dwid, nylx, nhdw, nhl, nhdj, zbxs)
SELECT h.id, h.dwid, t.nymc, t.nydw,
       round(b.q
             * (CASE t.id
                  WHEN 1 THEN (CASE WHEN h.timem IN (7, 8) THEN 1.15 WHEN h.timem = 2 THEN 0.82 ELSE 1 END)
                  WHEN 2 THEN (CASE WHEN h.timem IN (6, 7, 8) THEN 1.2 ELSE 1 END)
                  WHEN 3 THEN (CASE WHEN h.timem IN (1, 2, 12) THEN 1.25 WHEN h.timem IN (6, 7, 8) THEN 0.8 ELSE 1 END)
                  WHEN 6 THEN (CASE WHEN h.timem IN (1, 2, 12) THEN 1.3 WHEN h.timem IN (3, 11) THEN 1.1
                                    WHEN h.timem IN (6, 7, 8) THEN 0.85 ELSE 1 END)
                  WHEN 7 THEN (CASE WHEN h.timem IN (1, 2, 12) THEN 1.6 WHEN h.timem IN (3, 11) THEN 1.1
                                    WHEN h.timem IN (4, 10) THEN 0.4 ELSE 0 END)
                  ELSE 1 END)
             * (1 + ((h.timey * 131 + h.timem * 37 + h.dwid * 17 + t.id * 7) % 21 - 10) / 100.0)
             * (CASE WHEN h.timey = 2026 THEN 0.97 ELSE 1 END),
             CASE WHEN t.id IN (3, 4, 5, 8) THEN 2 ELSE 0 END),
       t.nydj, t.zbxs
FROM tb_nhdjb h JOIN tb_nylx t JOIN s_base b ON b.dwid = h.dwid AND b.nyid = t.id
ORDER BY h.id, t.id;

-- Keep quantities off exact halves of the last kept decimal, so that cost and
-- standard coal round the same way under any rounding of halves.
UPDATE tb_nhtz SET nhl = nhl + (CASE WHEN nylx IN ('煤', '柴油', '汽油', '液化石油气') THEN 0.01 ELSE 1 END)
 WHERE nhl > 0
   AND (abs(nhl * nhdj - round(nhl * nhdj) ) BETWEEN 0.4999 AND 0.5001
        OR abs(nhl * zbxs * 10000 - round(nhl * zbxs * 10000)) BETWEEN 0.4999 AND 0.5001);
UPDATE tb_nhtz SET nhl = nhl + (CASE WHEN nylx IN ('煤', '柴油', '汽油', '液化石油气') THEN 0.01 ELSE 1 END)
 WHERE nhl > 0
   AND (abs(nhl * nhdj - round(nhl * nhdj) ) BETWEEN 0.4999 AND 0.5001
        OR abs(nhl * zbxs * 10000 - round(nhl * zbxs * 10000)) BETWEEN 0.4999 AND 0.5001);

UPDATE tb_nhtz SET nhfy = round(nhl * nhdj / 10000, 4), zbl = round(nhl * zbxs, 4);

UPDATE tb_nhdjb SET
  znh = (SELECT sum(zbl) FROM tb_nhtz WHERE djbid = tb_nhdjb.id),
  zfy = (SELECT sum(nhfy) FROM tb_nhtz WHERE djbid = tb_nhdjb.id);
-- Keep consumption per unit of product off exact halves as well.
UPDATE tb_nhdjb SET zycpcl1 = zycpcl1 + 1
 WHERE zycpcl1 <> 0
   AND abs(znh / zycpcl1 * 10000 - round(znh / zycpcl1 * 10000)) BETWEEN 0.4999 AND 0.5001;
UPDATE tb_nhdjb SET
  zcz = round(zycpcl1 * (SELECT value FROM s_dept WHERE s_dept.dwid = tb_nhdjb.dwid), 2),
  zjz = round(zycpcl1 * (SELECT value FROM s_dept WHERE s_dept.dwid = tb_nhdjb.dwid) * 0.28, 2);
UPDATE tb_nhdjb SET dwnh = CASE WHEN zycpcl1 <> 0 THEN round(znh / zycpcl1, 4) END;
UPDATE tb_nhdjb SET note = '春节放假，产量偏低' WHERE timem = 2 AND dwid IN (5, 6, 7);
UPDATE tb_nhdjb SET note = '中频炉检修停炉三天' WHERE timey = 2026 AND timem = 5 AND dwid = 7;

DROP TABLE s_base;
DROP TABLE s_dept;
DROP TABLE s_month;

-- Plans for 2026 ---------------------------------------------------------------
-- Last year's figures are the registrations of the department and everything
-- below it in the same period of 2025; the plan figures are what a planner
-- would type; the change ratios follow from both.
CREATE TEMP TABLE s_plan (jhlx INTEGER, y INTEGER, m INTEGER, dwid INTEGER,
                          fgzl REAL, fzcz REAL, fnhl REAL, fnhfy REAL, fline REAL);
INSERT INTO s_plan VALUES
 (1, 2026, NULL, 1, 1.05, 1.08, 0.95, 0.97, 0.95),
 (1, 2026, NULL, 2, 1.06, 1.08, 0.96, 0.98, 0.96),
 (1, 2026, NULL, 3, 1.00, 1.00, 0.93, 0.95, 0.93),
 (1, 2026, NULL, 5, 1.05, 1.10, 0.97, 0.99, 0.97),
 (1, 2026, NULL, 7, 1.03, 1.05, 0.92, 0.94, 0.92),
 (2, 2026, 1, 5, 1.04, 1.06, 0.96, 0.98, 0.96),
 (2, 2026, 2, 5, 1.02, 1.04, 0.97, 0.99, 0.97),
 (2, 2026, 3, 5, 1.05, 1.07, 0.95, 0.97, 0.95),
 (2, 2026, 1, 8, 1.00, 1.00, 0.94, 0.96, 0.94),
 (2, 2026, 12, 1, 1.04, 1.06, 0.95, 0.97, 0.95);

CREATE TEMP TABLE s_regs AS
 SELECT p.rowid AS pid, h.*
 FROM s_plan p
 JOIN tb_dwTree d ON d.ID = p.dwid
 JOIN tb_nhdjb h ON h.timey = p.y - 1 AND (p.m IS NULL OR h.timem = p.m)
 WHERE h.dwid IN (SELECT ID FROM tb_dwTree WHERE dwIndex LIKE d.dwIndex || '%');

INSERT INTO tb_nhjh (id, jhlx, timey, timem, timedesc, dwid, dwName, zycp, zycpdw,
                     lgzl, lzcz, lzjz, lnhl, lnhfy)
SELECT p.rowid, p.jhlx, p.y, p.m,
       CASE WHEN p.jhlx = 1 THEN printf('%d年', p.y) ELSE printf('%d年%02d月', p.y, p.m) END,
       p.dwid, d.Name, d.zycp, d.zycpdw,
       coalesce((SELECT sum(zycpcl1) FROM s_regs r WHERE r.pid = p.rowid), 0),
       coalesce((SELECT sum(zcz) FROM s_regs r WHERE r.pid = p.rowid), 0),
       coalesce((SELECT sum(zjz) FROM s_regs r WHERE r.pid = p.rowid), 0),
       coalesce((SELECT sum(znh) FROM s_regs r WHERE r.pid = p.rowid), 0),
       coalesce((SELECT sum(zfy) FROM s_regs r WHERE r.pid = p.rowid), 0)
FROM s_plan p JOIN tb_dwTree d ON d.ID = p.dwid
ORDER BY p.rowid;

UPDATE tb_nhjh SET
  tgzl = round(lgzl * (SELECT fgzl FROM s_plan WHERE rowid = tb_nhjh.id), 0),
  tzcz = round(lzcz * (SELECT fzcz FROM s_plan WHERE rowid = tb_nhjh.id), 2),
  tzjz = round(lzjz * (SELECT fzcz FROM s_plan WHERE rowid = tb_nhjh.id), 2),
  tnhl = round(lnhl * (SELECT fnhl FROM s_plan WHERE rowid = tb_nhjh.id), 4),
  tnhfy = round(lnhfy * (SELECT fnhfy FROM s_plan WHERE rowid = tb_nhjh.id), 4);

UPDATE tb_nhjh SET
  offgzl = CASE WHEN lgzl <> 0 THEN round((tgzl - lgzl) / lgzl * 100, 2) END,
  offzcz = CASE WHEN lzcz <> 0 THEN round((tzcz - lzcz) / lzcz * 100, 2) END,
  offzjz = CASE WHEN lzjz <> 0 THEN round((tzjz - lzjz) / lzjz * 100, 2) END,
  offnhl = CASE WHEN lnhl <> 0 THEN round((tnhl - lnhl) / lnhl * 100, 2) END,
  offnhfy = CASE WHEN lnhfy <> 0 THEN round((tnhfy - lnhfy) / lnhfy * 100, 2) END,
  ldh = CASE WHEN lgzl <> 0 THEN round(lnhl / lgzl, 4) END,
  tdh = CASE WHEN tgzl <> 0 THEN round(tnhl / tgzl, 4) END;
UPDATE tb_nhjh SET offdh = CASE WHEN ldh <> 0 THEN round((tdh - ldh) / ldh * 100, 2) END;
UPDATE tb_nhjh SET note = '全年节能目标：综合能耗下降5%' WHERE id = 1;

INSERT INTO tb_nhjhi (jhid, dwid, nylx, nydw, lnhl, lnhfy, tnhl, tnhfy)
SELECT p.rowid, p.dwid, t.nymc, t.nydw,
       coalesce((SELECT sum(l.nhl) FROM tb_nhtz l JOIN s_regs r ON r.id = l.djbid
                 WHERE r.pid = p.rowid AND l.nylx = t.nymc), 0),
       coalesce((SELECT sum(l.nhfy) FROM tb_nhtz l JOIN s_regs r ON r.id = l.djbid
                 WHERE r.pid = p.rowid AND l.nylx = t.nymc), 0),
       0, 0
FROM s_plan p CROSS JOIN tb_nylx t
ORDER BY p.rowid, t.id;
UPDATE tb_nhjhi SET
  tnhl = round(lnhl * (SELECT fline FROM s_plan WHERE rowid = tb_nhjhi.jhid), 4),
  tnhfy = round(lnhfy * (SELECT fline FROM s_plan WHERE rowid = tb_nhjhi.jhid), 4);
UPDATE tb_nhjhi SET
  offnhl = CASE WHEN lnhl <> 0 AND tnhl <> 0 THEN round((tnhl - lnhl) * 100 / lnhl, 2) ELSE 0 END,
  offnhfy = CASE WHEN lnhfy <> 0 AND tnhfy <> 0 THEN round((tnhfy - lnhfy) * 100 / lnhfy, 2) ELSE 0 END;

DROP TABLE s_regs;
DROP TABLE s_plan;

-- Equipment ---------------------------------------------------------------------
-- The depreciation results (zj_jsm, zj_by, zj_lj, zj_jz) are left empty: the
-- net-value run computes them from the purchase date, cost and method.
INSERT INTO tb_sb (id, sbbh, sbName, sbpy, ggxh, sccs, sydwId, sydwName, sydwIndex, azdd, sbzt, gly,
                   sblb, sblbM, nhType, scgl, fzxsJF, fzxsDf, gmsj, cssj, sbsl, sbdj, zcyz,
                   zj_ff, zj_nx, zj_jcl, resS1, bz) VALUES
 (1,'SB-001','螺杆空压机','LGKYJ','LG-37/8','无锡压缩机股份有限公司',9,'空压站','010202','空压站1号机位','在用','刘建国',
  '空压机',1,'电',37,3,4,'2018-05-16','2018-03-20',1,128000,128000,1,10,5,'出厂编号A18-0356','每运行2000小时更换滤芯'),
 (2,'SB-002','螺杆空压机','LGKYJ','LG-55/8','无锡压缩机股份有限公司',9,'空压站','010202','空压站2号机位','备用','刘建国',
  '空压机',1,'电',55,3,4,'2020-09-03','2020-07-12',1,168000,168000,2,10,5,'出厂编号A20-1187',NULL),
 (3,'SB-003','燃气蒸汽锅炉','RQZQGL','WNS4-1.25-Q','江苏双良锅炉有限公司',8,'锅炉房','010201','锅炉房东侧','在用','赵德明',
  '锅炉',5,'天然气',11,8,5,'2016-11-20','2016-08-30',1,860000,860000,1,15,5,'使用登记证锅11苏B0231','特种设备，每年定期检验'),
 (4,'SB-004','燃煤蒸汽锅炉','RMZQGL','DZL4-1.25-AII','太原锅炉集团有限公司',8,'锅炉房','010201','锅炉房西侧','闲置','赵德明',
  '锅炉',7,'煤',15,8,5,'2009-06-10','2009-03-02',1,620000,620000,1,12,5,NULL,'煤改气后停用，待报废'),
 (5,'SB-005','电力变压器','DLBYQ','S11-M-1000/10','江苏华鹏变压器有限公司',3,'动力部','0102','总配电室','在用','钱立新',
  '变压器',1,'电',1000,2,6,'2015-03-01','2014-12-15',1,245000,245000,1,20,5,NULL,NULL),
 (6,'SB-006','数控车床','SKCC','CK6150','沈阳机床股份有限公司',5,'机加工车间','010101','机加工车间A区','在用','陈晓东',
  '其他',0,'电',11,12,6,'2019-04-12','2019-01-08',1,185000,185000,3,10,3,NULL,NULL),
 (7,'SB-007','数控车床','SKCC','CK6150','沈阳机床股份有限公司',5,'机加工车间','010101','机加工车间A区','在用','陈晓东',
  '其他',0,'电',11,12,6,'2019-04-12','2019-01-08',1,185000,185000,3,10,3,NULL,NULL),
 (8,'SB-008','立式加工中心','LSJGZX','VMC850','大连机床集团有限责任公司',5,'机加工车间','010101','机加工车间B区','在用','陈晓东',
  '其他',0,'电',15,15,8,'2021-08-20','2021-05-16',1,328000,328000,3,10,3,NULL,NULL),
 (9,'SB-009','数控铣床','SKXC','XK7132','北京第一机床厂',5,'机加工车间','010101','机加工车间B区','维修','陈晓东',
  '其他',0,'电',7.5,10,6,'2017-10-09','2017-06-22',1,96000,96000,1,10,5,NULL,NULL),
 (10,'SB-010','摇臂钻床','YBZC','Z3050×16','中捷机床有限公司',5,'机加工车间','010101','机加工车间C区','在用','陈晓东',
  '其他',2,'电',5.5,6,3,'2012-05-18','2012-02-10',1,42000,42000,0,0,0,NULL,NULL),
 (11,'SB-011','装配流水线','ZPLSX','ZPX-30','苏州佳特自动化设备有限公司',6,'装配车间','010102','装配车间','在用','周小平',
  '其他',0,'电',22,10,9,'2020-03-15',NULL,1,450000,450000,2,8,5,NULL,NULL),
 (12,'SB-012','电动葫芦','DDHL','CD1-5t','河南卫华重型机械股份有限公司',6,'装配车间','010102','装配车间行车梁','在用','周小平',
  '电动机',4,'电',7.5,3,2,'2018-07-01',NULL,1,18500,18500,1,8,5,NULL,'特种设备，每年检验'),
 (13,'SB-013','电焊机','DHJ','NBC-350','上海沪工焊接集团股份有限公司',6,'装配车间','010102','装配车间焊接工位','在用','周小平',
  '其他',0,'电',14,2,3,'2022-02-11',NULL,1,6800,6800,0,0,0,NULL,NULL),
 (14,'SB-014','中频感应电炉','ZPGYDL','GWJ-2T','西安电炉研究所有限公司',7,'铸造车间','010103','铸造车间熔炼工部','在用','孙海涛',
  '工业炉窑',9,'电',1500,6,12,'2019-12-05','2019-09-18',1,1280000,1280000,1,12,5,NULL,'2024年完成节能改造'),
 (15,'SB-015','抛丸清理机','PWQLJ','Q3710','青岛双星铸造机械有限公司',7,'铸造车间','010103','铸造车间清理工部','在用','孙海涛',
  '其他',0,'电',30,8,5,'2016-04-22',NULL,1,158000,158000,2,10,5,NULL,NULL),
 (16,'SB-016','热处理炉','RCLL','RT2-75-9','江苏丰东热技术有限公司',7,'铸造车间','010103','铸造车间热处理工部','在用','孙海涛',
  '工业炉窑',1,'电',75,5,6,'2014-09-30',NULL,1,212000,212000,1,10,5,NULL,NULL),
 (17,'SB-017','离心式水泵','LXSSB','IS100-80-160','上海凯泉泵业(集团)有限公司',8,'锅炉房','010201','锅炉房水泵间','在用','赵德明',
  '水泵',0,'电',15,2,2,'2021-05-10',NULL,1,12600,12600,1,8,5,NULL,NULL),
 (18,'SB-018','循环水泵','XHSB','ISG150-200','上海凯泉泵业(集团)有限公司',9,'空压站','010202','空压站冷却水泵房','在用','刘建国',
  '水泵',0,'电',18.5,2,2,'2021-05-10',NULL,1,15800,15800,1,8,5,NULL,NULL),
 (19,'SB-019','冷却塔风机','LQTFJ','LSF-80','浙江金菱制冷工程有限公司',9,'空压站','010202','空压站屋顶','在用','刘建国',
  '风机',0,'电',5.5,2,2,'2022-06-18',NULL,1,9800,9800,1,8,5,NULL,NULL),
 (20,'SB-020','螺杆冷水机组','LGLSJZ','30HXC-200','开利空调销售服务(上海)有限公司',4,'行政部','0103','办公楼冷冻站','在用','吴晓梅',
  '空调制冷设备',1,'电',140,6,8,'2023-04-08',NULL,1,365000,365000,2,10,5,NULL,NULL),
 (21,'SB-021','照明配电箱','ZMPDX','XL-21','正泰电气股份有限公司',4,'行政部','0103','办公楼一层','在用','吴晓梅',
  '照明设备',0,'电',12,1,2,'2023-04-08',NULL,1,4500,4500,0,0,0,NULL,NULL),
 (22,'SB-022','叉车','CC','CPCD30','安徽合力股份有限公司',6,'装配车间','010102','成品库','在用','周小平',
  '其他',4,'柴油',36.8,4,1,'2024-03-21',NULL,1,86000,86000,1,8,5,'牌照皖A-K2736',NULL),
 (23,'SB-023','软水处理设备','RSCLSB','QS-10','无锡清水环保设备有限公司',8,'锅炉房','010201','锅炉房水处理间','在用','赵德明',
  '其他',0,'电',2.2,2,1,'2016-11-20',NULL,1,36000,36000,1,10,5,NULL,NULL),
 (24,'SB-024','无功补偿柜','WGBCG','GGJ-400','正泰电气股份有限公司',3,'动力部','0102','总配电室','在用','钱立新',
  '其他',8,'电',0,1,3,'2025-07-15',NULL,1,52000,52000,1,15,5,NULL,'功率因数提高至0.95以上');

-- Spare parts ----------------------------------------------------------------
INSERT INTO tb_pj (id, pjName, pjpy, pjBm, pjxh, pjtype, pjdw, pjJhkcl, pjkcsl, pjdj, sccs, pjWz, pjNote) VALUES
 (1,'深沟球轴承','SGQZC','PJ-001','6205-2RS','轴承','个',40,26,18.5,'哈尔滨轴承集团公司','备件库A1-03',NULL),
 (2,'圆锥滚子轴承','YZGZZC','PJ-002','30208','轴承','个',20,12,46,'瓦房店轴承集团有限责任公司','备件库A1-04',NULL),
 (3,'空气滤芯','KQLX','PJ-003','C25710','易耗品','个',12,5,165,'无锡压缩机股份有限公司','备件库B2-01','空压机专用'),
 (4,'油气分离器','YQFLQ','PJ-004','2901-0566','易耗品','个',4,2,980,'无锡压缩机股份有限公司','备件库B2-02','空压机专用'),
 (5,'交流接触器','JLJCQ','PJ-005','CJX2-3210','电气配件','个',30,34,68,'正泰电气股份有限公司','备件库C1-01',NULL),
 (6,'机械密封','JXMF','PJ-006','104-35','密封件','套',10,6,320,'上海凯泉泵业(集团)有限公司','备件库A3-02','水泵通用'),
 (7,'压力表','YLB','PJ-007','Y-100 0-1.6MPa','仪器仪表','只',15,9,45,'上海自动化仪表有限公司','备件库C2-05',NULL),
 (8,'三角皮带','SJPD','PJ-008','B-1600','机械配件','件',50,18,22,'浙江三力士橡胶股份有限公司','备件库A2-06',NULL),
 (9,'熔断器','RDQ','PJ-009','RT18-32','电气配件','只',40,60,6.5,'正泰电气股份有限公司','备件库C1-03',NULL),
 (10,'炉衬耐火材料','LCNHCL','PJ-010','镁质捣打料','易耗品','吨',2,0.8,5200,'河南瑞泰耐火材料有限公司','材料库',NULL);

INSERT INTO tb_sbpj (sbid, pjid) VALUES
 (1,3),(1,4),(2,3),(2,4),(1,8),(6,1),(7,1),(8,2),(9,1),(12,5),(14,10),(14,5),(16,9),(17,6),(18,6),(17,1),(3,7);

-- Maintenance records ------------------------------------------------------------
INSERT INTO tb_wx (id, sbid, sqr, pzr, sxsj, xfsj, wxjb, wxry, wtyy, wxend, wxfy) VALUES
 (1,1,'刘建国','王志强','2025-03-12','2025-03-14','小修','无锡压缩机售后服务部','排气温度偏高，油气分离器堵塞；更换油气分离器及空气滤芯',1,1580),
 (2,3,'赵德明','王志强','2025-10-08','2025-10-20','中修','江苏双良锅炉售后服务部','年度检验前检修，更换炉膛耐火砖及安全阀',1,12600),
 (3,6,'陈晓东','李卫东','2026-02-20','2026-02-21','日常保养','本厂机修班','季度保养：更换导轨润滑油，检查主轴轴承',1,260),
 (4,14,'孙海涛','李卫东','2026-05-06','2026-05-09','中修','西安电炉研究所有限公司','感应线圈漏水，重新包扎线圈绝缘',1,8600),
 (5,20,'吴晓梅','张建华','2026-06-02','2026-06-04','中修','开利空调售后服务部','制冷效果差，补充冷媒并清洗冷凝器',1,4200),
 (6,17,'赵德明','王志强','2026-07-15','2026-07-15','小修','本厂机修班','机械密封漏水，更换机械密封',1,320),
 (7,22,'周小平','李卫东','2026-09-03','2026-09-05','小修','合力叉车服务站','刹车失灵，更换刹车片',1,850),
 (8,9,'陈晓东','李卫东','2026-11-25',NULL,'大修','本厂机修班','主轴箱异响，主轴轴承磨损，待更换轴承',0,NULL);

-- Metering devices --------------------------------------------------------------
-- jdzq is the calibration interval in months; a few meters are overdue.
INSERT INTO tb_jlsb (id, jlsbName, sbbm, jlxh, sccs, nylx, jljb, jldx, dwid, jldxid, azdd, scjd, jdzq, jdry, lxfs) VALUES
 (1,'电能表','JL-001','DTZ341','威胜集团有限公司','电',1,NULL,NULL,NULL,'总配电室10kV进线柜','2026-03-18',12,'李明','0510-85216688'),
 (2,'水表','JL-002','LXLC-100','宁波水表股份有限公司','水',1,NULL,NULL,NULL,'厂区总进水口','2025-05-20',12,'李明','0510-85216688'),
 (3,'天然气流量计','JL-003','TBQM-100','天信仪表集团有限公司','天然气',1,NULL,NULL,NULL,'厂区调压站','2026-06-10',6,'王海','0510-82307715'),
 (4,'电能表','JL-004','DTSD341','威胜集团有限公司','电',2,'机加工车间',5,NULL,'机加工车间配电柜','2026-01-08',12,'李明','0510-85216688'),
 (5,'电能表','JL-005','DTSD341','威胜集团有限公司','电',2,'铸造车间',7,NULL,'铸造车间配电室','2025-08-15',12,'李明','0510-85216688'),
 (6,'水表','JL-006','LXS-50','宁波水表股份有限公司','水',2,'锅炉房',8,NULL,'锅炉房进水管','2024-10-30',24,'李明','0510-85216688'),
 (7,'热量表','JL-007','CRL-G','山东力创科技股份有限公司','热力',2,'行政部',4,NULL,'办公楼换热站','2026-10-15',12,'王海','0510-82307715'),
 (8,'电能表','JL-008','DTSD341','威胜集团有限公司','电',2,'空压站',9,NULL,'空压站配电柜','2026-11-20',12,'李明','0510-85216688'),
 (9,'电能表','JL-009','DTSD341','威胜集团有限公司','电',3,'中频感应电炉',NULL,14,'铸造车间1号电炉','2026-04-12',6,'李明','0510-85216688'),
 (10,'电能表','JL-010','DDS1531','威胜集团有限公司','电',3,'螺杆空压机',NULL,1,'空压站1号机位','2026-09-01',6,'李明','0510-85216688'),
 (11,'天然气流量计','JL-011','LWQ-50','天信仪表集团有限公司','天然气',3,'燃气蒸汽锅炉',NULL,3,'锅炉房燃烧器前','2025-12-01',6,'王海','0510-82307715'),
 (12,'水表','JL-012','LXS-25','宁波水表股份有限公司','水',3,'螺杆冷水机组',NULL,20,'办公楼冷冻站',NULL,12,NULL,NULL);
