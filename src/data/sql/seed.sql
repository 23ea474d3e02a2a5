-- Settings, dictionaries, energy types, statistics ranges and display settings
-- that every new database starts with. They survive first-run initialisation
-- whichever choice the user makes.

-- Stored schema version.
INSERT INTO tb_conf (GID, ItemID, ItemV, ord) VALUES ('System', 'Version', '2.06', 1);

-- The nine editable dictionaries, one value per row, in list order.
INSERT INTO tb_conf (GID, ItemV, ord) VALUES
 ('设备类型','电动机',1),('设备类型','变压器',2),('设备类型','锅炉',3),('设备类型','空压机',4),
 ('设备类型','水泵',5),('设备类型','风机',6),('设备类型','照明设备',7),('设备类型','空调制冷设备',8),
 ('设备类型','工业炉窑',9),('设备类型','其他',10),
 ('设备标识','重点耗能设备',1),('设备标识','淘汰类设备',2),('设备标识','特种设备',3),('设备标识','节能改造设备',4),
 ('计量单位','台',1),('计量单位','套',2),('计量单位','个',3),('计量单位','件',4),('计量单位','只',5),
 ('计量单位','米',6),('计量单位','千克',7),('计量单位','吨',8),
 ('使用状况','在用',1),('使用状况','备用',2),('使用状况','维修',3),('使用状况','闲置',4),('使用状况','报废',5),
 ('维修原因','正常磨损',1),('维修原因','老化',2),('维修原因','操作不当',3),('维修原因','意外损坏',4),('维修原因','计划检修',5),
 ('维修级别','大修',1),('维修级别','中修',2),('维修级别','小修',3),('维修级别','日常保养',4),
 ('调拨原因','生产调整',1),('调拨原因','部门合并',2),('调拨原因','设备共用',3),('调拨原因','闲置调出',4),
 ('配件类型','电气配件',1),('配件类型','机械配件',2),('配件类型','轴承',3),('配件类型','密封件',4),
 ('配件类型','仪器仪表',5),('配件类型','易耗品',6),
 ('能源用途','生产用能',1),('能源用途','辅助生产用能',2),('能源用途','生活用能',3),('能源用途','照明',4),('能源用途','采暖',5);

-- The eleven user labels of the custom fields.
INSERT INTO tb_conf (GID, ItemV, ord) VALUES
 ('自定义','文本型1',1),('自定义','文本型2',2),('自定义','文本型3',3),
 ('自定义','数字型1',4),('自定义','数字型2',5),('自定义','数字型3',6),
 ('自定义','日期型1',7),('自定义','日期型2',8),('自定义','日期型3',9),
 ('自定义','自定义1',10),('自定义','自定义2',11);

-- Energy types. Conversion factors are tonnes of standard coal per unit,
-- from the reference values of GB/T 2589-2008 "综合能耗计算通则"
-- (equivalent value for electricity and heat):
--   electricity 0.1229 kgce/kWh     -> 0.0001229 tce per kWh
--   fresh water 0.0857 kgce/t       -> 0.0000857 tce per t
--   raw coal    0.7143 kgce/kg      -> 0.7143 tce per t
--   diesel      1.4571 kgce/kg      -> 1.4571 tce per t
--   gasoline    1.4714 kgce/kg      -> 1.4714 tce per t
--   natural gas 1.2143 kgce/m3      -> 0.0012143 tce per m3 (gas field)
--   heat        0.03412 kgce/MJ     -> 0.03412 tce per GJ
--   LPG         1.7143 kgce/kg      -> 1.7143 tce per t
-- Prices are yuan per unit.
INSERT INTO tb_nylx (id, nymc, nydw, nydj, zbxs) VALUES
 (1,'电','千瓦时',0.65,0.0001229),
 (2,'水','吨',3.5,0.0000857),
 (3,'煤','吨',800,0.7143),
 (4,'柴油','吨',7800,1.4571),
 (5,'汽油','吨',9000,1.4714),
 (6,'天然气','立方米',3.2,0.0012143),
 (7,'热力','吉焦',80,0.03412),
 (8,'液化石油气','吨',6500,1.7143);

-- Statistics ranges, eight rows per group.
INSERT INTO tb_TJCS (GName, ord, TJP1, TJV1, TJP2, TJV2, THVI1) VALUES
 ('ZCJZ',1,'<','1000','','',-1),
 ('ZCJZ',2,'>=','1000','<','5000',-1),
 ('ZCJZ',3,'>=','5000','<','10000',-1),
 ('ZCJZ',4,'>=','10000','<','50000',-1),
 ('ZCJZ',5,'>=','50000','<','100000',-1),
 ('ZCJZ',6,'>=','100000','<','500000',-1),
 ('ZCJZ',7,'>=','500000','<','1000000',-1),
 ('ZCJZ',8,'>=','1000000','','',-1),
 ('SBGL',1,'<','1','','',-1),
 ('SBGL',2,'>=','1','<','5',-1),
 ('SBGL',3,'>=','5','<','15',-1),
 ('SBGL',4,'>=','15','<','30',-1),
 ('SBGL',5,'>=','30','<','55',-1),
 ('SBGL',6,'>=','55','<','110',-1),
 ('SBGL',7,'>=','110','<','315',-1),
 ('SBGL',8,'>=','315','','',-1),
 ('GZSJ',1,'','','','',3),
 ('GZSJ',2,'','','','',8),
 ('GZSJ',3,'','','','',9),
 ('GZSJ',4,'','','','',10),
 ('GZSJ',5,'','','','',11),
 ('GZSJ',6,'','','','',13),
 ('GZSJ',7,'','','','',-1),
 ('GZSJ',8,'','','','',-1),
 ('WXSJ',1,'','','','',3),
 ('WXSJ',2,'','','','',4),
 ('WXSJ',3,'','','','',6),
 ('WXSJ',4,'','','','',7),
 ('WXSJ',5,'','','','',8),
 ('WXSJ',6,'','','','',-1),
 ('WXSJ',7,'','','','',-1),
 ('WXSJ',8,'','','','',-1);

-- Display settings: every equipment column shown, two-dimensional statistics
-- hidden, colour scheme "淡蓝".
INSERT INTO tb_custom_check (name, down) VALUES
 ('N20',0),('N30',1),('N31',0),
 ('SbDZN1',1),('SbDZN2',1),('SbDZN3',1),('SbDZN4',1),('SbDZN5',1),('SbDZN6',1),
 ('SbDZN7',1),('SbDZN8',1),('SbDZN9',1),('SbDZN10',1),('SbDZN11',1),('SbDZN12',1),
 ('SbDZN44',1),('SbDZN110',1),('SbDZN111',1),('SbDZN112',1),
 ('SbDZN210',1),('SbDZN211',1),('SbDZN212',1),
 ('SbDZN310',1),('SbDZN311',1),('SbDZN312',1);
